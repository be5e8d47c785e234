#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace devserver {

// The development server's self-signed certificate (ca.pem, which the game trusts through its
// CA-file setting) and private key (key.pem, owner-readable only).
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// Uses the pair in p_dir when both files exist, else makes a new one: an EC P-256 key and a
// certificate for p_names (host names and IP addresses). Throws std::runtime_error.
CertificateFiles EnsureCertificate(const std::filesystem::path& p_dir,
                                   const std::vector<std::string>& p_names);

} // namespace devserver
