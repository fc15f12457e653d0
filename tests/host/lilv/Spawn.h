#pragma once

#include <string>
#include <vector>

namespace quorl::test
{
/** Runs a program to completion with these arguments and extra "NAME=value" environment entries,
    its standard output into `outputFile`; returns its exit status, or -1 if it did not exit. */
int runToCompletion (const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                     const std::string& outputFile);
} // namespace quorl::test
