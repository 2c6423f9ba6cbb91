/*
 * Gives network tests real sockets to talk to without leaving the machine. The HTTP server answers
 * one connection at a time on its own thread, from a route table it shares with the test under a
 * mutex. The HTTPS server is a child process whose log tells the port it got; it needs the files
 * from MakeTestCertificate first. Both listen on a port the system picks, so tests build their
 * addresses with Origin or Url after construction. The destructors stop the thread or the child.
 */
#pragma once

// Test servers on 127.0.0.1: a small HTTP server in a thread, and an HTTPS file server run by
// `openssl s_server` with a certificate made for the test. Header-only so that both the engine and the
// game tests use it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"

namespace wb::test {

/// A temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp creates the folder and replaces the six X's in this very buffer, so path_ is
        // taken from it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "wb-net-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // With an error code a failed removal is ignored; an exception leaving the destructor
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that does not exist yet reads as an empty string, which LoopbackHttpsServer relies on
// while it waits for its log.
inline std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

/// Answers GET requests by path from a table of canned responses. Unknown paths get a 404.
class LoopbackHttpServer {
  public:
    // The constructor covers the ordinary case, by default an empty 200 reply; noLength and hang
    // are set on the object afterwards.
    struct Response {
        /// `headers`: extra header lines, each ending in \r\n.
        Response(int status_ = 200, std::string body_ = "", std::string contentType_ = "application/json",
                 std::string headers_ = "")
            : status(status_),
              body(std::move(body_)),
              contentType(std::move(contentType_)),
              headers(std::move(headers_)) {}
        int status;
        std::string body;
        std::string contentType;
        std::string headers;
        /// Send no Content-Length and end the body by closing the connection.
        bool noLength = false;
        /// Never answer (for timeouts).
        bool hang = false;
    };

    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Zeroed, so the port is 0 and the system chooses a free one; getsockname below reads it
        // back in network byte order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last: the socket is already listening, so a client may connect as soon as the
        // constructor returns, and mutex_ and routes_, declared after thread_, already exist.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: the flag ends Serve, the join waits for it, and only then is the
        // listener closed, so the thread never polls a closed or reused descriptor.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // May be called while the server runs; a second call for a path replaces its response from the
    // next request on.
    void Route(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return Origin() + path; }
    // Returns a copy of the request targets in the order answered, including those that got a 404
    // or were left hanging.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    static const char* Reason(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 302:
                return "Found";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            default:
                return "Status";
        }
    }

    void Serve() {
        // Connections kept open without an answer until the server stops; closing them sooner
        // would show the client an error or an end instead of a timeout.
        std::vector<int> hanging;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at stop_ again even when no client comes.
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            if (!Answer(client)) {
                hanging.push_back(client);
                continue;
            }
            ::close(client);
        }
        for (int fd : hanging) {
            ::close(fd);
        }
    }

    // Returns false when the connection is to be left hanging.
    bool Answer(int client) {
        std::string request;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reads up to the blank line that ends the headers; a request body is not waited for. The
        // short poll keeps the 5 second deadline in force when the client sends nothing.
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // The client closed or the read failed, so there is nothing to answer; true makes
            // Serve close the connection.
            if (n <= 0) {
                return true;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        // From "GET /a?x=1 HTTP/1.1" this takes "GET" and "/a?x=1". The method is not checked, and
        // the query stays part of the path, so a route must include it.
        std::istringstream line(request.substr(0, request.find("\r\n")));
        std::string method, path;
        line >> method >> path;
        Response response;
        {
            // The response is copied under the lock and sent after it is released, so a slow
            // client does not block Route or Requests.
            std::lock_guard lock(mutex_);
            requests_.push_back(path);
            auto it = routes_.find(path);
            response = it != routes_.end()
                           ? it->second
                           : Response{404, "<html><body>Not Found</body></html>", "text/html"};
        }
        if (response.hang) {
            return false;
        }
        std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
                            "\r\n" + "Content-Type: " + response.contentType + "\r\n" + response.headers +
                            "Connection: close\r\n";
        // Without a length the client can tell the end of the body only by the connection closing.
        if (!response.noLength) {
            reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        reply += "\r\n" + response.body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone into an error instead of a SIGPIPE that would kill the test process.
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards routes_ and requests_, which the test and the server thread both use; mutable so that
    // the const Requests can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::vector<std::string> requests_;
};

/// Runs a command line made only of the test's own paths; throws when it fails.
inline void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

/// A self-signed certificate (its own authority) for `subjectAltName`, e.g. "IP:127.0.0.1".
struct TestCertificate {
    std::filesystem::path cert;
    std::filesystem::path key;
};

inline TestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                                           const std::string& subjectAltName) {
    TestCertificate made{folder / (name + "-cert.pem"), folder / (name + "-key.pem")};
    // -nodes leaves the key unencrypted, so the server starts without asking for a passphrase. The
    // paths and the name stand in single quotes and must not contain one. The tool's messages are
    // discarded, so only its exit status shows a failure.
    RunOrThrow(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "'/CN=Worldbreaker test' -addext 'subjectAltName=" +
        subjectAltName + "' -keyout '" + made.key.string() + "' -out '" + made.cert.string() +
        "' 2>/dev/null");
    return made;
}

/// `openssl s_server` serving the files below `root` over HTTPS on 127.0.0.1 with `certificate`.
/// (A missing file is answered with status 200 and an error text, as that tool does.)
class LoopbackHttpsServer {
  public:
    enum class Files {
        Bodies,         ///< each file is a response body, sent with status 200
        WholeResponses  ///< each file is a whole HTTP response: status line, headers (CR LF), body
    };

    LoopbackHttpsServer(const TestCertificate& certificate, const std::filesystem::path& root,
                        const std::filesystem::path& logFile, Files files = Files::Bodies) {
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            // Opened before the chdir, so a relative log path means the same file here as in the
            // parent, which reads the port from it.
            const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            // s_server looks up requested files from its working folder. Relative certificate
            // paths would be resolved from there too, so pass absolute ones.
            if (::chdir(root.c_str()) != 0) {
                ::_exit(127);
            }
            ::execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert",
                     certificate.cert.c_str(), "-key", certificate.key.c_str(),
                     files == Files::Bodies ? "-WWW" : "-HTTP", "-http_server_binmode",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = ReadTextFile(logFile);
            if (const size_t at = log.find("ACCEPT 127.0.0.1:"); at != std::string::npos) {
                const size_t end = log.find('\n', at);
                if (end != std::string::npos) {
                    port_ = std::stoi(log.substr(at + 17, end - at - 17));
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The destructor does not run when a constructor throws, so the child has to be ended
        // here.
        Stop();
        throw std::runtime_error("openssl s_server did not start");
    }
    ~LoopbackHttpsServer() { Stop(); }
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    std::string Origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return Origin() + path; }

  private:
    void Stop() {
        // The check matters because kill with -1 would signal every process it may reach. Waiting
        // reaps the child, and resetting pid_ makes a second call do nothing.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace wb::test
