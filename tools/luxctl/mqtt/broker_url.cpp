#include "luxctl/mqtt/broker_url.h"

#include <QUrl>

std::optional<BrokerUrl> ParseBrokerUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool tls = url.scheme() == u"mqtts";
    if (!url.isValid() || (url.scheme() != u"mqtt" && !tls) || url.host().isEmpty())
        return std::nullopt;
    // Anything beyond host and port (a path, a user, a query) is not ours to
    // guess at: the login comes from the environment, never from the URL.
    if (!url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const int port = url.port(tls ? 8883 : 1883);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return BrokerUrl{url.host(), static_cast<std::uint16_t>(port), tls};
}
