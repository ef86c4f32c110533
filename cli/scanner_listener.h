// trelvanic-cli register listen: a handheld scanner's serial port (a USB
// virtual COM port) read as it sends, every record in it registered as a
// received document, until a signal ends it or the device goes away.
#pragma once

#include "command_line.h"

// Throws CliError: exit 1 when the device cannot be read or goes away.
void ListenToScanner(const TCommandLine& line, const std::string& device);
