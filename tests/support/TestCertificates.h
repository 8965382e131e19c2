// A test CA and server certificates signed by it, made at test time by the
// openssl command.
#pragma once

#include "TestSupport.h"

#include <cstdlib>
#include <string>

// A CA and server certificates signed by it: "good" for 127.0.0.1 and
// localhost, "good-rsa" the same with an RSA key (as a stock vsftpd's
// certificate), "wrong" for another host name only.
class TestCertificates {
public:
    TestCertificates() {
        const std::string d = m_dir.path().string();
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA' "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
            "for n in good wrong; do "
            "  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout $n.key -out $n.csr -subj /CN=$n; done && "
            "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > good.ext && "
            "printf 'subjectAltName=DNS:wrong.example\\n' > wrong.ext && "
            "openssl req -newkey rsa:2048 -nodes -keyout good-rsa.key -out good-rsa.csr -subj /CN=good-rsa && "
            "cp good.ext good-rsa.ext && "
            "for n in good wrong good-rsa; do "
            "  openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $n.pem -days 2 "
            "  -extfile $n.ext; done > /dev/null 2>&1";
        m_ok = std::system(("(" + script + ") 2>/dev/null").c_str()) == 0;
    }
    bool ok() const { return m_ok; }
    std::string ca() const { return (m_dir / "ca.pem").string(); }
    std::string cert(const std::string& name) const { return (m_dir / (name + ".pem")).string(); }
    std::string key(const std::string& name) const { return (m_dir / (name + ".key")).string(); }

private:
    testing_support::TempDir m_dir{"engine-certs"};
    bool m_ok = false;
};
