// Replaced by the start-up sources.
