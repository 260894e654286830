// The print server backend when no server answers.
#include "printing/CupsBackend.h"
#include "printing/PrinterSupport.h"

#include "base/Errors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(CupsBackend, ServerOnAClosedPortGivesNoPrintersAndAClearError)
{
    // A port that was free a moment ago and that nobody listens on now.
    int port = 0;
    {
        // Binding to port 0 makes the kernel pick a free loopback port, and getsockname reads back
        // which one; closing the socket at once leaves a port where connections are refused.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        port = ntohs(addr.sin_port);
        close(fd);
    }
    // qgetenv gives a null array when the variable was unset, so the check at the end can either
    // remove the variable or put back its old value.
    const QByteArray old = qgetenv("CUPS_SERVER");
    // The CUPS library reads CUPS_SERVER, so every request from the backend goes to the closed
    // port.
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
    {
        // With no server the printer list is empty and LastError names the address; calls that
        // need a printer throw Exception instead of returning.
        TPrinterSupport support(std::make_unique<TCupsBackend>());
        EXPECT_TRUE(support.Printers().empty());
        EXPECT_TRUE(support.Backend().LastError().contains(QStringLiteral("127.0.0.1")))
            << support.Backend().LastError().toStdString();
        EXPECT_FALSE(support.SelectDefaultPrinter());
        EXPECT_THROW(support.Backend().Capabilities(QStringLiteral("Foto")), Exception);
        EXPECT_THROW(support.StartJob(QStringLiteral("t")), Exception);
    }
    if (old.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", old);
}

} // namespace
