// Texts made fit for the messages of failed checks.
#pragma once

#include "Framework.h"

#include <string>

// Plain ASCII: other characters become '?'.
inline std::string Narrow(const CString& str)
{
    std::string out;
    for (int i = 0; i < str.GetLength(); ++i)
        out += static_cast<char>(str[i] < 128 ? str[i] : '?');
    return out;
}
