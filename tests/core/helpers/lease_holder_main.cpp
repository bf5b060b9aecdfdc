// Holds a lock on a lease file for the cross-process tests:
//   orvel_lease_holder <lease file> shared|exclusive
// Prints "locked" (or "failed: <error>") on one line, then keeps the lock until its
// standard input closes.
#include "core/platform/file_lock.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvel_lease_holder <lease file> shared|exclusive\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool exclusive = std::string(argv[2]) == "exclusive";
    orvel::FileLock lock;
    try {
        lock = orvel::FileLock::open(path);
        lock.lock(exclusive ? orvel::FileLockMode::exclusive : orvel::FileLockMode::shared);
    } catch (const std::exception &error) {
        std::cout << "failed: " << error.what() << std::endl;
        return 1;
    }
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
