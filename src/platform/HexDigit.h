#pragma once

// The value of one hexadecimal digit of a text the program reads (an escape such as "\x41"). Keeps no state.

class HexDigit
{
public:
    HexDigit() = delete;

    // 0 to 15; -1 for a byte that is no hexadecimal digit.
    static constexpr int value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
};
