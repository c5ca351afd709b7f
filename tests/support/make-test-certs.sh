#!/usr/bin/env bash
# Makes the test certificate authorities and server certificates in the folder
# given as $1. Run at build time; no key is ever committed.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ossl() { openssl "$@" 2>/dev/null; }

make_ca() { # name subject
    ossl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.pem" -days 3650 -subj "/CN=$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
}
make_server() { # name ca subject-alt-names
    # The subject names the first DNS name, so a certificate for another host
    # does not pass for localhost through its common name.
    local cn=${3#DNS:}
    cn=${cn%%,*}
    ossl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.csr" -subj "/CN=$cn"
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
    ossl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial \
        -out "$1.pem" -days 3650 -extfile "$1.ext"
    rm -f "$1.csr" "$1.ext"
}

make_ca ca "Tressoly Test Authority"
make_server server ca "DNS:localhost,IP:127.0.0.1"
# A certificate for another host name, from the trusted authority.
make_server otherhost ca "DNS:other.example"
# An authority nobody trusts, and a server certificate it issued.
make_ca rogue-ca "Rogue Test Authority"
make_server rogue rogue-ca "DNS:localhost,IP:127.0.0.1"

# A certificate from the trusted authority for the right host that ran out in
# 2021. "openssl x509 -req" takes no start and end dates, "openssl ca" does.
make_expired() { # name ca
    rm -rf ca-db && mkdir ca-db && : > ca-db/index.txt && echo 1000 > ca-db/serial
    cat > ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = ca-db/index.txt
serial = ca-db/serial
new_certs_dir = ca-db
default_md = sha256
policy = any
unique_subject = no
x509_extensions = server
[any]
commonName = supplied
[server]
subjectAltName = DNS:localhost,IP:127.0.0.1
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
CNF
    ossl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$1.key" -out "$1.csr" -subj "/CN=localhost"
    ossl ca -batch -config ca.cnf -cert "$2.pem" -keyfile "$2.key" -in "$1.csr" -out "$1.pem" \
        -startdate 20200101000000Z -enddate 20210101000000Z -notext
    rm -rf "$1.csr" ca.cnf ca-db
}
make_expired expired ca
touch stamp
