#pragma once

#include <QByteArray>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace orvel::testing {

// A key and a self-signed certificate for 127.0.0.1 and localhost, made when the test runs, so
// no key is kept in the repository. The certificate is also the authority a client trusts.
class TestTlsIdentity {
public:
    TestTlsIdentity();
    ~TestTlsIdentity();
    TestTlsIdentity(const TestTlsIdentity &) = delete;
    TestTlsIdentity &operator=(const TestTlsIdentity &) = delete;

    X509 *certificate() const { return _certificate; }
    EVP_PKEY *key() const { return _key; }
    const QByteArray &certificatePem() const { return _pem; }

private:
    X509 *_certificate = nullptr;
    EVP_PKEY *_key = nullptr;
    QByteArray _pem;
};

} // namespace orvel::testing
