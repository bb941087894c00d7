// Standard output of the commands that print on it (--help, --version,
// --exportar): what cannot be written there is a failure of the command.
#pragma once

// Flushes standard output, keeping the reason of its first failure.
void vaciasalida();
// Flushes it; when anything could not be written, says so on standard error
// and gives false.
bool cierrasalida();
