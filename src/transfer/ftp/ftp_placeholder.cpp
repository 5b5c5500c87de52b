// Replaced by the FTP channel sources.
