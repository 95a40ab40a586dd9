#pragma once

// A loopback listener that takes no connection: its accept queue is full, so further connection
// attempts hang in the SYN stage, as they do when the network is cut.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class StalledListener {
public:
    StalledListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _fillers.push_back(fd);
        }
    }
    ~StalledListener() {
        for (int fd : _fillers) {
            ::close(fd);
        }
        ::close(_listener);
    }
    int port = 0;

private:
    int _listener = -1;
    std::vector<int> _fillers;
};


