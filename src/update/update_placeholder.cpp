// Replaced by the self-update sources.
