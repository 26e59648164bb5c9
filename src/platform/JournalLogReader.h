#pragma once

// Reads the program's lines from the systemd journal through journalctl, run by ProcessRunner.
// Stateless; callable from any worker thread.

#include "platform/LogReader.h"

class JournalLogReader : public LogReader
{
public:
    LogReadResult readRecent(int hours) override;
};
