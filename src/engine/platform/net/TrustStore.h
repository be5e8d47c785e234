#pragma once

#include <openssl/types.h>

#include <string>

namespace engine {

// The system's trust anchors for a TLS client context. Debian keeps them one file per
// certificate under a folder named by subject hash as well as in one bundle; reading the
// bundle costs tens of milliseconds of CPU, so the folder is used instead and a handshake
// reads just the certificates it needs. Without such a folder (SSL_CERT_DIR, else OpenSSL's
// default) the bundle is read as before; a bundle named by SSL_CERT_FILE is always read.
class TrustStore {
public:
    // False, with a reason in p_error, when no system store could be set up. Network
    // threads only: while held (below) it waits for the release first, at most a few seconds.
    static bool UseSystem(SSL_CTX* p_context, std::string& p_error);

    // The window loop holds the store from its opening until its first frame is on the
    // display, so that a bundle still read at start (SSL_CERT_FILE) does not compete with it
    // for the processor.
    static void Hold();
    static void Release();
};

} // namespace engine
