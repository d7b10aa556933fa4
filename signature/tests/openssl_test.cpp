// A real round trip through the provider with the OpenSSL-backed test plug-in.
#include "signature/crypto_provider.h"
#include "signature/tests/sig_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace {

using sig::test::ConfigFolders;

class OpenSslRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        folders.WriteSystems({{"OpenSSL", SIG_OPENSSL_PLUGIN}});
        folders.WriteDefault("OpenSSL");
    }
    ConfigFolders folders;
};

TEST_F(OpenSslRoundTrip, KnownAnswers) {
    CCryptographicProvider p;
    ASSERT_EQ(p.GetCurUsedCSP(), "OpenSSL");
    char abc[] = "abc";
    std::string hash;
    EXPECT_EQ(p.GetBufHash(abc, 3, hash), 0);
    EXPECT_EQ(hash, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    const std::string file = folders.Path("abc.txt");
    ConfigFolders::Write(file, "abc");
    hash.clear();
    EXPECT_EQ(p.GetFileHash(file, hash), 0);
    EXPECT_EQ(hash, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(p.GetFileHash(folders.Path("missing"), hash), 2);

    // The first Ed25519 test vector of RFC 8032: its secret key as an unencrypted container, an empty message.
    const std::string rfc = folders.Path("rfc8032.pem");
    ConfigFolders::Write(rfc, "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n"
                              "-----END PRIVATE KEY-----\n");
    const std::string kPublic = "D75A980182B10AB7D54BFED3C964073A0EE172F3DAA62325AF021A68F707511A";
    const std::string kSignature =
        "E5564300C360AC729086E2CC806E828A84877F1EB8E5D974D873E065224901555FB8821590A33BACC61E39701CF9B46BD25BF5F0595BBE"
        "24655141438E7A100B";
    std::string pub, sig, bufHash, signedBy;
    EXPECT_EQ(p.GetPublicKey(rfc.c_str(), "", pub), 0);
    EXPECT_EQ(pub, kPublic);
    char nothing[] = "";
    EXPECT_EQ(p.Sign(rfc.c_str(), "", nothing, 0, sig, bufHash, signedBy), 0);
    EXPECT_EQ(sig, kSignature);
    EXPECT_EQ(signedBy, kPublic);
    EXPECT_EQ(p.CheckSign(nothing, 0, kSignature, kPublic, ""), 0);
    EXPECT_EQ(p.GetPublicKey(rfc.c_str(), "a password", pub), 2);  // an unencrypted key takes no password
}

TEST_F(OpenSslRoundTrip, KeysSignaturesAndContainers) {
    CCryptographicProvider p;
    const std::string box = folders.Path("key.pem");
    std::string pub;
    ASSERT_EQ(p.CreatePrivateKey(box.c_str(), "секрет", pub), 0);
    EXPECT_EQ(pub.size(), 64u);
    EXPECT_NE(zor::test::Slurp(box).find("ENCRYPTED PRIVATE KEY"), std::string::npos);
    std::string again;
    EXPECT_EQ(p.CreatePrivateKey(box.c_str(), "секрет", again), 3);  // an existing container is kept
    EXPECT_EQ(p.GetPublicKey(box.c_str(), "секрет", again), 0);
    EXPECT_EQ(again, pub);

    char text[] = "Отчёт за квартал";
    const long size = static_cast<long>(std::strlen(text));
    std::string sig, hash, signer;
    ASSERT_EQ(p.Sign(box.c_str(), "секрет", text, size, sig, hash, signer), 0);
    EXPECT_EQ(signer, pub);
    EXPECT_EQ(p.CheckSign(text, size, sig, pub, ""), 0);
    text[0] = 'X';
    EXPECT_NE(p.CheckSign(text, size, sig, pub, ""), 0);  // tampered
    text[0] = static_cast<char>(0xD0);
    std::string wrong;
    EXPECT_NE(p.Sign(box.c_str(), "не тот", text, size, wrong, hash, signer), 0);
    EXPECT_NE(p.GetPublicKey(box.c_str(), "не тот", wrong), 0);

    std::string hashSig;
    ASSERT_EQ(p.SignHash(box.c_str(), "секрет", hash, hashSig), 0);
    EXPECT_EQ(p.CheckHashSign(hash, hashSig, pub), 0);
    std::string otherHash = hash;
    otherHash[0] = otherHash[0] == 'A' ? 'B' : 'A';
    EXPECT_EQ(p.CheckHashSign(otherHash, hashSig, pub), 1);
    EXPECT_EQ(p.CheckHashSign("XYZ", hashSig, pub), 2);

    // Re-encrypted: the new password opens the container, the old one no longer does.
    std::string path = box;
    ASSERT_EQ(p.CheckAndReformContainer(path, "секрет", "новый"), 0);
    EXPECT_EQ(path, box);
    EXPECT_NE(p.GetPublicKey(box.c_str(), "секрет", wrong), 0);
    EXPECT_EQ(p.GetPublicKey(box.c_str(), "новый", again), 0);
    EXPECT_EQ(again, pub);
    EXPECT_NE(p.CheckAndReformContainer(path, "секрет", "третий"), 0);
    EXPECT_EQ(p.GetPublicKey(box.c_str(), "новый", again), 0);
}

TEST_F(OpenSslRoundTrip, Certificates) {
    CCryptographicProvider p;
    const std::string box = folders.Path("signer.pem");
    const COleDateTime until(2040, 3, 1, 10, 20, 30);
    std::string pub, cert;
    ASSERT_EQ(p.CreateKeyAndCertificate(box.c_str(), "pw", "Иванов И. И.", "1A2B3C", until, pub, cert, false), 0);
    EXPECT_EQ(p.CreateKeyAndCertificate(box.c_str(), "pw", "Другой", "01", until, pub, cert, false), 3);
    std::string subject, serial, validUntil;
    ASSERT_TRUE(p.GetNameAndSN(cert, subject, serial, validUntil));
    EXPECT_EQ(subject, "Иванов И. И.");
    EXPECT_EQ(serial, "1A2B3C");
    EXPECT_EQ(validUntil, "2040-03-01 10:20:30");
    // The container holds its certificate: a signature checks against it.
    subject.clear();
    ASSERT_TRUE(p.GetNameAndSN(box, subject, serial, validUntil));
    EXPECT_EQ(subject, "Иванов И. И.");
    char data[] = "payload";
    std::string sig, hash, signer;
    ASSERT_EQ(p.Sign(box.c_str(), "pw", data, 7, sig, hash, signer), 0);
    EXPECT_EQ(signer, pub);
    EXPECT_EQ(p.CheckSign(data, 7, sig, "", box), 0);
    EXPECT_EQ(p.CheckHashSign(hash, p.SignHash(box.c_str(), "pw", hash, sig) == 0 ? sig : "", cert), 0);
    // A date already past is refused.
    EXPECT_EQ(p.CreateKeyAndCertificate(folders.Path("old.pem").c_str(), "pw", "X", "", COleDateTime(2001, 1, 1, 0, 0, 0),
                                        pub, cert, true),
              2);

    // A self-signed certificate of its own, stored into a container that had none.
    std::string keyOrSubject = "Петров", selfCert;
    ASSERT_TRUE(p.CreateCertificate(keyOrSubject, selfCert));
    EXPECT_NE(keyOrSubject.find("PRIVATE KEY"), std::string::npos);
    const std::string plain = folders.Path("plain.pem");
    ASSERT_EQ(p.CreatePrivateKey(plain.c_str(), "pw", pub), 0);
    EXPECT_FALSE(p.GetNameAndSN(plain, subject, serial, validUntil));
    ASSERT_TRUE(p.SetKeyCertBLOB(plain, selfCert));
    ASSERT_TRUE(p.GetNameAndSN(plain, subject, serial, validUntil));
    EXPECT_EQ(subject, "Петров");
    EXPECT_EQ(p.GetPublicKey(plain.c_str(), "pw", signer), 0);  // the key is still there
    EXPECT_EQ(signer, pub);
    EXPECT_FALSE(p.SetKeyCertBLOB(folders.Path("missing.pem"), selfCert));
    EXPECT_FALSE(p.SetKeyCertBLOB(plain, "not a certificate"));
}

}  // namespace
