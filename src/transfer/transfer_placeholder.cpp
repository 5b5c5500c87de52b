// Replaced by the send cycle sources.
