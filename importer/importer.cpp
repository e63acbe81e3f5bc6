// The archive import: preferences window, rebuild worker, version check.
