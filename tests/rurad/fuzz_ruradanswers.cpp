// Fuzzes what servers answer the configuration program: the update server's JSON (first byte
// even) and an SMTP server's replies to the test letter (first byte odd; a server on localhost
// sends the input, then closes). Any answer is taken or refused with a clear error; a reply never
// makes the client wait past its time-out or crash.
#include "fuzz/FuzzSupport.h"
#include "rurad/KvSmtpClient.h"
#include "rurad/UpdateServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <thread>

namespace {

// A listening socket on 127.0.0.1; its port.
int Listener(quint16& APort)
{
    static int fd = -1;
    static quint16 port = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        port = ntohs(a.sin_port);
    }
    APort = port;
    return fd;
}

// Accepts one client, sends the reply bytes, ends its side and reads until the client goes.
void Serve(int AListener, QByteArray AReply)
{
    const int c = ::accept(AListener, nullptr, nullptr);
    if (c < 0)
        return;
    qsizetype sent = 0;
    while (sent < AReply.size()) {
        const ssize_t n = ::send(c, AReply.constData() + sent, size_t(AReply.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(c, SHUT_WR);
    char buffer[4096];
    while (::recv(c, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    kvfuzz::EnsureApplication();
    const QByteArray bytes = kvfuzz::Bytes(data + 1, size - 1);
    if (!(data[0] & 1)) {
        TUpdateServer server;
        try {
            server.ParseAnswer(QString::fromUtf8(bytes));
        } catch (const std::exception&) {
        }
        return 0;
    }
    quint16 port = 0;
    const int listener = Listener(port);
    std::thread smtp(Serve, listener, bytes);
    {
        TKvSmtpClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = port;
        client.TimeoutMs = 2000;
        TKvSmtpMessage message;
        message.From = QStringLiteral("a@example.org");
        message.To = QStringLiteral("b@example.org");
        message.Subject = QStringLiteral("Проверка");
        message.Body = QStringLiteral("Текст");
        try {
            client.Send(message);
        } catch (const std::exception&) {
        }
    }
    smtp.join();
    return 0;
}
