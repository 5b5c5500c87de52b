// Replaced by the e-mail channel sources.
