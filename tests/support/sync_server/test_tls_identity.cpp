/*
 * Makes a P-256 key and a certificate that signs itself, then keeps both OpenSSL handles and a PEM
 * copy of the certificate. The constructor fills in the subject, dates and extensions before
 * signing, as the signature covers them. The destructor frees both handles, so pointers handed out
 * are valid only while the object lives.
 */
#include "support/sync_server/test_tls_identity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace orvel::testing {
namespace {

void addExtension(X509 *certificate, int id, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate. The "hash" key identifier is computed from the
    // subject's public key, so the key must be set before that extension is added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension)
        throw std::runtime_error("certificate extension");
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

TestTlsIdentity::TestTlsIdentity()
{
    _key = EVP_EC_gen("P-256");
    _certificate = X509_new();
    if (!_key || !_certificate)
        throw std::runtime_error("test TLS identity");
    // X.509 versions count from zero: 2 means v3, the version that allows extensions.
    X509_set_version(_certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(_certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(_certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(_certificate), 86400);
    X509_set_pubkey(_certificate, _key);
    X509_NAME *name = X509_get_subject_name(_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(_certificate, name);
    addExtension(_certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(_certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(_certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(_certificate, NID_subject_key_identifier, "hash");
    if (!X509_sign(_certificate, _key, EVP_sha256()))
        throw std::runtime_error("certificate signature");
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, _certificate);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // `data` points into the BIO's own memory, so the bytes are copied before the BIO is freed.
    _pem = QByteArray(data, length);
    BIO_free(bio);
}

TestTlsIdentity::~TestTlsIdentity()
{
    X509_free(_certificate);
    EVP_PKEY_free(_key);
}

} // namespace orvel::testing
