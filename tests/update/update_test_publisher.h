#pragma once

#include "support/sync_server/sync_test_server.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace orvel::testing {

// A publisher made for the test: its own key pair, and a release it serves from the tests'
// HTTPS server: the manifest, the installer and the installer's detached signature.
class UpdateTestPublisher {
public:
    UpdateTestPublisher() : _key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free) {}

    QByteArray publicKeyPem() const
    {
        const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), _key.get());
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, size);
    }
    QByteArray sign(const QByteArray &bytes) const
    {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, _key.get());
        size_t size = 0;
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        EVP_DigestSign(context.get(), nullptr, &size, data, size_t(bytes.size()));
        QByteArray signature(qsizetype(size), '\0');
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size, data,
                       size_t(bytes.size()));
        signature.resize(qsizetype(size));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> _key;
};

} // namespace orvel::testing
