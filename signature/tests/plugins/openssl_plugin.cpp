// A test signature system backed by OpenSSL: Ed25519 keys, SHA-256 hashes, self-signed X.509 certificates.
//
// A container is a PEM file: the private key as PKCS#8, encrypted with AES-256 under the container's
// password ("ENCRYPTED PRIVATE KEY"; an unencrypted "PRIVATE KEY" opens with an empty password only),
// optionally followed by the certificate of that key. Hashes, keys and signatures travel as upper-case
// hexadecimal text; a public key is its 32 raw bytes. A "certificate" argument is PEM text, or the path
// of a PEM file or container holding one. Results: 0 success; 1 a signature that does not match; 2 bad
// input (a missing or unreadable file, a wrong password, malformed text); 3 a file that cannot be written
// or a container that exists already. Yes/no functions give 1 for success.
//
//  1 CreatePrivateKey(container, password, &publicKey)          a new key in a new container
//  2 Sign(container, password, buffer, length, &signature, &hash, &publicKey)
//  3 CheckSign(buffer, length, signature, publicKey, certificate)   the key, or the certificate's when empty
//  4 GetPublicKey(container, password, &publicKey)
//  5 CreateSelfSignCertificate(&subject -> key PEM, &certificate PEM)   a fresh unencrypted key, valid a year
//  6 GetSysName()
//  7 GetCertSubjectNameAndSN(certificate, &subject, &serial, &validUntil "YYYY-MM-DD hh:mm:ss")
//  8 GetBufHash(buffer, length, &hash)        9 GetFileHash(file, &hash)
// 10 SignHash(container, password, hash, &signature)   the hash's bytes are the message
// 11 CheckHashSign(hash, signature, publicKey or certificate)
// 12 CreateKeyAndCertificate(container, password, subject, serial, validUntil, &publicKey, &certificate PEM,
//    overwrite)   a new key and its certificate, valid from now until the date, together in the container;
//    an empty serial is chosen at random
// 13 CheckAndReformContainer(&container, oldPassword, newPassword)   the key re-encrypted under the new one
// 14 SetKeyCertBLOB(container, certificate)   stores (or replaces) the container's certificate
#include "platform/base/file_io.h"
#include "platform/base/ole_date.h"
#include "signature/sigilon_plugin.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum Result { kOk = 0, kMismatch = 1, kBadInput = 2, kCannotWrite = 3 };

template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

constexpr const char* kKeyBegin = "-----BEGIN ";
constexpr const char* kCertBegin = "-----BEGIN CERTIFICATE-----";

void Set(SigText* out, const std::string& value) {
    if (out && out->set) out->set(out, value.data(), value.size());
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

bool Unhex(const char* text, std::vector<unsigned char>& bytes) {
    if (!text) return false;
    const size_t n = std::strlen(text);
    if (n % 2) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < n; i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

bool ReadText(const char* path, std::string& text) { return path && *path && zor::ReadWholeFile(path, text); }

// The password callback: never prompts, an empty password opens nothing encrypted.
int PasswordCallback(char* buf, int size, int, void* password) {
    const char* pw = static_cast<const char*>(password);
    const int n = pw ? static_cast<int>(std::strlen(pw)) : 0;
    if (n == 0 || n > size) return -1;
    std::memcpy(buf, pw, static_cast<size_t>(n));
    return n;
}

PKey KeyFromPem(const std::string& pem, const char* password) {
    const bool encrypted = pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos;
    if (!encrypted && password && *password) return nullptr;  // a password never opens an unencrypted key
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    PKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, PasswordCallback, const_cast<char*>(password)));
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

PKey OpenContainer(const char* container, const char* password) {
    std::string pem;
    if (!ReadText(container, pem)) return nullptr;
    return KeyFromPem(pem, password);
}

Cert CertFrom(const char* certificate) {
    if (!certificate) return nullptr;
    std::string pem = certificate;
    if (pem.find(kCertBegin) == std::string::npos && !ReadText(certificate, pem)) return nullptr;
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return bio ? Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) : nullptr;
}

std::string PublicKeyHex(EVP_PKEY* key) {
    unsigned char raw[64];
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1) return {};
    return Hex(raw, size);
}

std::string KeyPem(EVP_PKEY* key, const char* password) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    const bool ok = password
                        ? PEM_write_bio_PKCS8PrivateKey(bio.get(), key, EVP_aes_256_cbc(), const_cast<char*>(password),
                                                        static_cast<int>(std::strlen(password)), nullptr, nullptr) == 1
                        : PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return ok ? BioText(bio.get()) : std::string();
}

std::string CertPem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    return bio && PEM_write_bio_X509(bio.get(), cert) == 1 ? BioText(bio.get()) : std::string();
}

bool SignBytes(EVP_PKEY* key, const unsigned char* data, size_t size, std::string& signatureHex) {
    MdCtx ctx(EVP_MD_CTX_new());
    unsigned char sig[64];
    size_t sigSize = sizeof sig;
    static const unsigned char kNothing = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &sigSize, size ? data : &kNothing, size) != 1)
        return false;
    signatureHex = Hex(sig, sigSize);
    return true;
}

// 0 when the signature matches, 1 when it does not, 2 when the key or signature cannot be used.
int VerifyBytes(const unsigned char* data, size_t size, const char* signatureHex, const char* publicKeyHex,
                const char* certificate) {
    std::vector<unsigned char> sig, pub;
    if (!Unhex(signatureHex, sig)) return kBadInput;
    PKey key;
    if (publicKeyHex && *publicKeyHex) {
        if (!Unhex(publicKeyHex, pub) || pub.size() != 32) return kBadInput;
        key.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub.data(), pub.size()));
    } else if (Cert cert = CertFrom(certificate)) {
        key.reset(X509_get_pubkey(cert.get()));
    }
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return kBadInput;
    MdCtx ctx(EVP_MD_CTX_new());
    static const unsigned char kNothing = 0;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return kBadInput;
    return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), size ? data : &kNothing, size) == 1 ? kOk : kMismatch;
}

std::string Sha256Hex(const unsigned char* data, size_t size) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdSize = 0;
    static const unsigned char kNothing = 0;
    if (EVP_Digest(size ? data : &kNothing, size, md, &mdSize, EVP_sha256(), nullptr) != 1) return {};
    return Hex(md, mdSize);
}

Cert MakeCertificate(EVP_PKEY* key, const char* subject, const char* serialHex, time_t validUntil) {
    Cert cert(X509_new());
    if (!cert || X509_set_version(cert.get(), 2) != 1) return nullptr;
    BIGNUM* raw = nullptr;
    Bignum serial;
    if (serialHex && *serialHex) {
        std::vector<unsigned char> check;
        if (!Unhex(serialHex, check) || BN_hex2bn(&raw, serialHex) == 0) return nullptr;
        serial.reset(raw);
    } else {
        serial.reset(BN_new());
        if (!serial || BN_rand(serial.get(), 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1) return nullptr;
    }
    if (!BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (!subject || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                               reinterpret_cast<const unsigned char*>(subject), -1, -1, 0) != 1)
        return nullptr;
    if (X509_set_issuer_name(cert.get(), name) != 1 || !X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert.get()), validUntil) || X509_set_pubkey(cert.get(), key) != 1 ||
        X509_sign(cert.get(), key, nullptr) <= 0)
        return nullptr;
    return cert;
}

bool Exists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The certificate block of a container's text, "" when it has none.
std::string::size_type CertStart(const std::string& pem) { return pem.find(kCertBegin); }

std::string g_name = "OpenSSL test (Ed25519, SHA-256)";

}  // namespace

PLUGIN_EXPORT int CreatePrivateKey(const char* container, const char* password, SigText* publicKey) {
    if (!container || !*container || !password || !*password) return kBadInput;
    if (Exists(container)) return kCannotWrite;
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    const std::string pem = key ? KeyPem(key.get(), password) : std::string();
    if (pem.empty()) return kBadInput;
    if (!zor::WriteFileAtomically(container, pem)) return kCannotWrite;
    Set(publicKey, PublicKeyHex(key.get()));
    return kOk;
}

PLUGIN_EXPORT int Sign(const char* container, const char* password, char* buffer, long length, SigText* signature,
                       SigText* hash, SigText* publicKey) {
    if (length < 0 || (!buffer && length > 0)) return kBadInput;
    PKey key = OpenContainer(container, password);
    const auto* data = reinterpret_cast<const unsigned char*>(buffer);
    std::string sig;
    if (!key || !SignBytes(key.get(), data, static_cast<size_t>(length), sig)) return kBadInput;
    Set(signature, sig);
    Set(hash, Sha256Hex(data, static_cast<size_t>(length)));
    Set(publicKey, PublicKeyHex(key.get()));
    return kOk;
}

PLUGIN_EXPORT int CheckSign(char* buffer, long length, const char* signature, const char* publicKey,
                            const char* certificate) {
    if (length < 0 || (!buffer && length > 0)) return kBadInput;
    return VerifyBytes(reinterpret_cast<const unsigned char*>(buffer), static_cast<size_t>(length), signature,
                       publicKey, certificate);
}

PLUGIN_EXPORT int GetPublicKey(const char* container, const char* password, SigText* publicKey) {
    PKey key = OpenContainer(container, password);
    if (!key) return kBadInput;
    Set(publicKey, PublicKeyHex(key.get()));
    return kOk;
}

PLUGIN_EXPORT int CreateSelfSignCertificate(SigText* subject, SigText* certificate) {
    if (!subject || !certificate || !subject->text || !*subject->text) return 0;
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    Cert cert = key ? MakeCertificate(key.get(), subject->text, nullptr, std::time(nullptr) + 365L * 86400) : nullptr;
    if (!cert) return 0;
    const std::string keyPem = KeyPem(key.get(), nullptr), certPem = CertPem(cert.get());
    if (keyPem.empty() || certPem.empty()) return 0;
    Set(subject, keyPem);
    Set(certificate, certPem);
    return 1;
}

PLUGIN_EXPORT const char* GetSysName(void) { return g_name.c_str(); }

PLUGIN_EXPORT int GetCertSubjectNameAndSN(const char* certificate, SigText* subject, SigText* serial,
                                          SigText* validUntil) {
    Cert cert = CertFrom(certificate);
    if (!cert) return 0;
    X509_NAME* name = X509_get_subject_name(cert.get());
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    unsigned char* utf8 = nullptr;
    const int size = at < 0 ? -1 : ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (size < 0) return 0;
    const std::string cn(reinterpret_cast<char*>(utf8), static_cast<size_t>(size));
    OPENSSL_free(utf8);
    Bignum bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
    char* hex = bn ? BN_bn2hex(bn.get()) : nullptr;
    if (!hex) return 0;
    const std::string serialHex = hex;
    OPENSSL_free(hex);
    std::tm tm{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert.get()), &tm) != 1) return 0;
    char until[64];
    std::snprintf(until, sizeof until, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    Set(subject, cn);
    Set(serial, serialHex);
    Set(validUntil, until);
    return 1;
}

PLUGIN_EXPORT int GetBufHash(char* buffer, int length, SigText* hash) {
    if (length < 0 || (!buffer && length > 0)) return kBadInput;
    Set(hash, Sha256Hex(reinterpret_cast<const unsigned char*>(buffer), static_cast<size_t>(length)));
    return kOk;
}

PLUGIN_EXPORT int GetFileHash(const char* file, SigText* hash) {
    std::string bytes;
    if (!ReadText(file, bytes)) return kBadInput;
    Set(hash, Sha256Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return kOk;
}

PLUGIN_EXPORT int SignHash(const char* container, const char* password, const char* hash, SigText* signature) {
    std::vector<unsigned char> bytes;
    if (!Unhex(hash, bytes) || bytes.empty()) return kBadInput;
    PKey key = OpenContainer(container, password);
    std::string sig;
    if (!key || !SignBytes(key.get(), bytes.data(), bytes.size(), sig)) return kBadInput;
    Set(signature, sig);
    return kOk;
}

PLUGIN_EXPORT int CheckHashSign(const char* hash, const char* signature, const char* keyOrCertificate) {
    std::vector<unsigned char> bytes;
    if (!Unhex(hash, bytes) || bytes.empty() || !keyOrCertificate) return kBadInput;
    std::vector<unsigned char> pub;
    const bool isKey = Unhex(keyOrCertificate, pub) && pub.size() == 32;
    return VerifyBytes(bytes.data(), bytes.size(), signature, isKey ? keyOrCertificate : nullptr,
                       isKey ? nullptr : keyOrCertificate);
}

PLUGIN_EXPORT int CreateKeyAndCertificate(const char* container, const char* password, const char* subject,
                                          const char* serial, double validUntil, SigText* publicKey,
                                          SigText* certificate, int overwrite) {
    int64_t until = 0;
    if (!container || !*container || !password || !*password || !zor::UnixTimeFromOleDate(validUntil, until) ||
        until <= std::time(nullptr))
        return kBadInput;
    if (!overwrite && Exists(container)) return kCannotWrite;
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    Cert cert = key ? MakeCertificate(key.get(), subject, serial, static_cast<time_t>(until)) : nullptr;
    if (!cert) return kBadInput;
    const std::string keyPem = KeyPem(key.get(), password), certPem = CertPem(cert.get());
    if (keyPem.empty() || certPem.empty()) return kBadInput;
    if (!zor::WriteFileAtomically(container, keyPem + certPem)) return kCannotWrite;
    Set(publicKey, PublicKeyHex(key.get()));
    Set(certificate, certPem);
    return kOk;
}

PLUGIN_EXPORT int CheckAndReformContainer(SigText* container, const char* oldPassword, const char* newPassword) {
    if (!container || !container->text || !newPassword || !*newPassword) return kBadInput;
    const std::string path = container->text;
    std::string pem;
    if (!ReadText(path.c_str(), pem)) return kBadInput;
    PKey key = KeyFromPem(pem, oldPassword);
    if (!key) return kBadInput;
    const std::string::size_type cert = CertStart(pem);
    const std::string keyPem = KeyPem(key.get(), newPassword);
    if (keyPem.empty()) return kBadInput;
    if (!zor::WriteFileAtomically(path, keyPem + (cert == std::string::npos ? std::string() : pem.substr(cert))))
        return kCannotWrite;
    Set(container, path);
    return kOk;
}

PLUGIN_EXPORT int SetKeyCertBLOB(const char* container, const char* certificate) {
    std::string pem;
    Cert cert = CertFrom(certificate);
    if (!cert || !ReadText(container, pem) || pem.find(kKeyBegin) == std::string::npos) return 0;
    const std::string::size_type old = CertStart(pem);
    const std::string keyPart = old == std::string::npos ? pem : pem.substr(0, old);
    const std::string certPem = CertPem(cert.get());
    return !certPem.empty() && zor::WriteFileAtomically(container, keyPart + certPem) ? 1 : 0;
}
