/*
 * Makes a self-signed P-256 certificate and its private key for the development server, or keeps
 * the pair already on disk. The key is generated first, then the certificate is filled in, given
 * its extensions and signed, and only then are both written, each through a temporary file.
 * OpenSSL objects are held by unique_ptr with small deleters, so the exceptions that report
 * failures do not leak them.
 */
#include "DevCertificate.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace devserver {
namespace {

// Takes the oldest entry of OpenSSL's error queue as the detail and drops the rest, so that a
// later failure does not report a stale cause.
[[noreturn]] void Fail(const std::string& p_what) {
    const unsigned long code = ERR_get_error();
    std::string text = "EnsureCertificate(): " + p_what;
    if (code != 0) {
        char detail[256];
        ERR_error_string_n(code, detail, sizeof detail);
        text += ": ";
        text += detail;
    }
    ERR_clear_error();
    throw std::runtime_error(text);
}

struct KeyFree {
    void operator()(EVP_PKEY* p_key) const { EVP_PKEY_free(p_key); }
};
struct CertFree {
    void operator()(X509* p_cert) const { X509_free(p_cert); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* p_ext) const { X509_EXTENSION_free(p_ext); }
};

// Lets OpenSSL parse the name as an IPv4 or IPv6 address. A failed parse is a normal answer here,
// so the error it queued is cleared.
bool IsAddress(const std::string& p_name) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(p_name.c_str());
    if (address == nullptr) {
        ERR_clear_error();
        return false;
    }
    ASN1_OCTET_STRING_free(address);
    return true;
}

void AddExtension(X509* p_cert, int p_nid, const std::string& p_value) {
    X509V3_CTX context;
    // The values used here need no configuration database. The certificate is passed as both
    // issuer and subject because it signs itself.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, p_cert, p_cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtFree> extension(
        X509V3_EXT_conf_nid(nullptr, &context, p_nid, p_value.c_str()));
    if (!extension || X509_add_ext(p_cert, extension.get(), -1) != 1) {
        Fail("cannot add the extension " + p_value);
    }
}

// Writes through a temporary file renamed over the target, created with p_mode from the start.
template <typename Writer>
void WriteFile(const std::filesystem::path& p_path, mode_t p_mode, Writer p_write) {
    const std::filesystem::path temporary = p_path.string() + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL refuses a file that appeared since the unlink. The umask can take bits away from
    // p_mode, so fchmod sets them exactly afterwards.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, p_mode);
    if (fd < 0) {
        throw std::runtime_error("EnsureCertificate(): cannot create " + temporary.string());
    }
    ::fchmod(fd, p_mode);
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        throw std::runtime_error("EnsureCertificate(): cannot write " + temporary.string());
    }
    const bool written = p_write(file);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool flushed = std::fflush(file) == 0 && ::fsync(fd) == 0;
    std::fclose(file);
    if (!written || !flushed) {
        ::unlink(temporary.c_str());
        Fail("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, p_path);
}

} // namespace

CertificateFiles EnsureCertificate(const std::filesystem::path& p_dir,
                                   const std::vector<std::string>& p_names) {
    CertificateFiles files{p_dir / "ca.pem", p_dir / "key.pem"};
    // Both files must exist to be kept. If only one is there, a new pair replaces it, since a key
    // and a certificate from different runs would not match.
    if (std::filesystem::exists(files.certificate) && std::filesystem::exists(files.key)) {
        // An older key may have been created with looser rights; tighten them.
        std::filesystem::permissions(files.key, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        return files;
    }
    if (p_names.empty()) {
        throw std::runtime_error("EnsureCertificate(): no host name for the certificate");
    }

    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) {
        Fail("cannot make a key");
    }
    std::unique_ptr<X509, CertFree> cert(X509_new());
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    if (!cert || X509_set_version(cert.get(), 2) != 1) {
        Fail("cannot make a certificate");
    }
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) {
        Fail("no random serial number");
    }
    // The bytes are read as a big-endian number, so clearing the top bit keeps it below 2^127: a
    // first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f; // positive
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    if (number == nullptr || BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) == nullptr) {
        // Fail throws and number is a plain pointer, so it is freed first; BN_free accepts null.
        BN_free(number);
        Fail("cannot set the serial number");
    }
    BN_free(number);
    // Valid from an hour ago, so a client whose clock runs slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60L * 60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 60 * 60);

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Fivefold development"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(p_names[0].c_str()), -1, -1, 0);
    // Issuer equals subject, as a self-signed certificate needs.
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());

    std::string alternativeNames;
    for (const auto& host : p_names) {
        alternativeNames += alternativeNames.empty() ? "" : ",";
        alternativeNames += (IsAddress(host) ? "IP:" : "DNS:") + host;
    }
    // CA:TRUE and keyCertSign let a client load this same file as its trusted root.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    // "hash" is computed from the certificate's public key, so this must come after
    // X509_set_pubkey.
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), NID_subject_alt_name, alternativeNames);
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        Fail("cannot sign the certificate");
    }

    std::filesystem::create_directories(p_dir);
    // Only the owner may read the key, which is written unencrypted.
    WriteFile(files.key, 0600, [&](FILE* p_file) {
        return PEM_write_PrivateKey(p_file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    WriteFile(files.certificate, 0644, [&](FILE* p_file) { return PEM_write_X509(p_file, cert.get()) == 1; });
    return files;
}

} // namespace devserver
