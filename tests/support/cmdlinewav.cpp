// Holds a file's bytes as its own command line, so that tests can read them
// back as /proc/<pid>/cmdline: a regular file whose size reads 0 whatever it
// holds. Given the path of a file, it runs itself again with the file's bytes
// as its arguments, split at the zero bytes (the kernel puts one back after
// each argument, so the command line reads as the bytes and one zero byte
// more), prints "ready" and waits for its standard input to close.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (std::getenv("KORIMO_CMDLINE_HOLD")) {
        std::puts("ready");
        std::fflush(stdout);
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        return 0;
    }
    if (argc != 2)
        return 2;

    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes[0] == '\0')
        return 2;
    std::vector<std::string> parts(1);
    for (const char byte : bytes) {
        if (byte == '\0')
            parts.emplace_back();
        else
            parts.back() += byte;
    }
    std::vector<char*> arguments;
    for (std::string& part : parts)
        arguments.push_back(&part[0]);
    arguments.push_back(nullptr);

    ::setenv("KORIMO_CMDLINE_HOLD", "1", 1);
    ::execv("/proc/self/exe", arguments.data());
    return 3;
}
