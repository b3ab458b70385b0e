#include "tests/support/quarnTest.h"
#include "update/hmacSha1.h"
#include "update/packageBuilder.h"
#include "update/updatePackage.h"
#include "update/updateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

using namespace UpdatePackage;

namespace {

// The package as the program opens it, from memory.
struct MemoryPackage
{
    explicit MemoryPackage(const QByteArray& bytes) : bytes(bytes)
    {
        file.Adopt(fmemopen(this->bytes.data(), size_t(this->bytes.size()), "rb"));
    }
    QByteArray bytes;
    PackageFile file;
};

QByteArray section(char fill, int dataBytes)
{
    return QByteArray("HEADER-") + fill + QByteArray(dataBytes, fill);
}

// A stream whose reads fail once limit bytes have been read, like a card pulled mid-read.
struct FailingSource
{
    QByteArray bytes;
    qint64 limit = 0;
    qint64 position = 0;
};

ssize_t failingRead(void* cookie, char* buffer, size_t size)
{
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->position >= source->limit) {
        errno = EIO;
        return -1;
    }
    const size_t n = size_t(qMin<qint64>(qint64(size), source->limit - source->position));
    std::memcpy(buffer, source->bytes.constData() + source->position, n);
    source->position += qint64(n);
    return ssize_t(n);
}

// A package made by quarn-make-update-package --sign with a key made for it and destroyed
// since; the installer script it signed and the public key lie beside it.
const QString kSignedFixture = QStringLiteral(QUARN_SOURCE_DIR "/tests/update/data/signed-2.5.0");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pattern(int size, int step, int start)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * step + start);
    return bytes;
}

// What the fixture holds, unsigned.
PackageContents fixtureContents()
{
    PackageContents contents;
    contents.major = 2;
    contents.minor = 5;
    contents.image = pattern(700, 7, 0);
    contents.sections = {{"master", "HDRm0001" + pattern(300, 13, 5)},
                         {"ka", "HDRk0001" + pattern(40, 3, 1)}};
    return contents;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes.at(at) ^ 0x01);
    PackageBuilder::Resign(bytes, IntegrityKey());
    return bytes;
}

LoadError loadAll(const QByteArray& bytes, CheckedPackage* out)
{
    MemoryPackage memory(bytes);
    LoadOptions options;
    options.key = IntegrityKey();
    options.keep = [](const SectionTable&, int) { return true; };
    return memory.file.Load(options, out);
}

} // namespace

class TestUpdatePackage : public QObject
{
    Q_OBJECT
private slots:
    void hmac_matchesTheStandardVector()
    {
        // RFC 2202, test case 1.
        QByteArray data("Hi There");
        FILE* file = fmemopen(data.data(), size_t(data.size()), "rb");
        const QByteArray digest = HmacSha1::Generate(file, QByteArray(20, '\x0b'));
        std::fclose(file);
        QCOMPARE(digest.toHex(), QByteArray("b617318655057264e28bc0b6fb378c8ef146be00"));
    }

    void hmac_fromThePositionToTheEnd_acrossChunks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("from");
        QTest::newRow("one chunk") << 4096 << 0;
        QTest::newRow("one past a chunk") << 4097 << 0;
        QTest::newRow("from offset 21") << 3 * 4096 + 21 << 21;
    }

    void hmac_fromThePositionToTheEnd_acrossChunks()
    {
        QFETCH(int, size);
        QFETCH(int, from);
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 31);
        FILE* file = fmemopen(data.data(), size_t(size), "rb");
        std::fseek(file, from, SEEK_SET);
        const QByteArray digest = HmacSha1::Generate(file, IntegrityKey());
        std::fclose(file);
        QCOMPARE(digest, PackageBuilder::Sign(data.mid(from), IntegrityKey()));
    }

    void hmac_readErrorMidFile_givesNoDigest()
    {
        QuarnTest::LogCapture log;
        FailingSource source{QByteArray(20000, 'x'), 9000};
        FILE* file = fopencookie(&source, "rb", {failingRead, nullptr, nullptr, nullptr});
        QVERIFY(HmacSha1::Generate(file, IntegrityKey()).isEmpty());
        std::fclose(file);
        QVERIFY(log.contains(QStringLiteral("file read error in HMAC Sha1 processing")));
    }

    void builder_writesTheLayoutByteForByte()
    {
        PackageContents contents;
        contents.major = 2;
        contents.minor = 1;
        contents.build = 37;
        contents.image = QByteArray("IMG");
        contents.sections = {{"master", QByteArray("12345678AB")}};
        const QByteArray package = PackageBuilder::Build(contents);

        const QByteArray header = R"({"master": [0, 10, 0]})";
        QByteArray expected;
        expected += '\x01';
        expected += QByteArray(20, '\0');
        expected += QByteArray::fromHex("0201250101") + QByteArray::fromHex("03000000") + "IMG";
        expected += QByteArray(4, '\0') + header + '\0' + "12345678AB";
        QCOMPARE(package.size(), expected.size());
        QCOMPARE(package.mid(21), expected.mid(21));
        QCOMPARE(package.mid(1, 20),
                 PackageBuilder::Sign(expected.mid(21), "Five pale gulls fly\n"));
    }

    // A unit that knows no signature reads a signed package as the same package unsigned:
    // the block lies past every offset it follows, and its HMAC covers the block.
    void signedPackage_readsAsUnsignedWhereSignaturesAreUnknown_data()
    {
        QTest::addColumn<QByteArray>("signedPackage");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("the maker's fixture")
            << readFile(kSignedFixture + ".bin") << PackageBuilder::Build(fixtureContents());

        PackageContents contents;
        contents.major = 3;
        contents.script = "#!/bin/sh\n";
        const auto row = [&](const char* name, int keys) {
            PackageContents signedContents = contents;
            for (int i = 0; i < keys; ++i)
                signedContents.signingKeys << PackageBuilder::NewSigningKey();
            QTest::newRow(name) << PackageBuilder::Build(signedContents)
                                << PackageBuilder::Build(contents);
        };
        row("version only", 1);
        contents.image = QByteArray(1500, 'q');
        row("image only", 1);
        contents.image.reset();
        contents.sections = {{"master", section('m', 30)}, {"ka", section('k', 3)}};
        row("firmware only", 1);
        contents.image = QByteArray(300, 'q');
        row("image and firmware, two signatures", 2);
    }

    void signedPackage_readsAsUnsignedWhereSignaturesAreUnknown()
    {
        QFETCH(QByteArray, signedPackage);
        QFETCH(QByteArray, plain);
        QVERIFY(signedPackage.endsWith(kSignatureMagic));
        QCOMPARE(signedPackage.mid(int(kSignedFrom), plain.size() - int(kSignedFrom)),
                 plain.mid(int(kSignedFrom)));

        CheckedPackage read;
        CheckedPackage expected;
        QCOMPARE(loadAll(signedPackage, &read), LoadError::None);
        QCOMPARE(loadAll(plain, &expected), LoadError::None);
        QCOMPARE(read.version.text(), expected.version.text());
        QCOMPARE(read.version.hasImage, expected.version.hasImage);
        QCOMPARE(read.version.hasFirmware, expected.version.hasFirmware);
        QCOMPARE(read.imageLength, expected.imageLength);
        QCOMPARE(read.imageDigest, expected.imageDigest);
        QCOMPARE(read.base, expected.base);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            QCOMPARE(read.sections[size_t(slot)].offset, expected.sections[size_t(slot)].offset);
            QCOMPARE(read.sections[size_t(slot)].length, expected.sections[size_t(slot)].length);
            QCOMPARE(read.data[size_t(slot)], expected.data[size_t(slot)]);
        }

        // The readers the worker used before the one-pass check, on the whole file.
        MemoryPackage memory(signedPackage);
        QCOMPARE(memory.file.Verify(IntegrityKey()), PackageFile::Check::Match);
        const auto version = memory.file.ReadVersion();
        QVERIFY(version);
        if (!version->hasFirmware)
            return;
        qint64 base = 0;
        const auto header = memory.file.ReadFirmwareHeader(*version, &base);
        QVERIFY(header);
        SectionTable table{};
        QCOMPARE(ParseFirmwareHeader(*header, false, table), HeaderError::None);
        QVERIFY(SectionsAreSound(table, base, memory.file.Size()));
        QCOMPARE(base, expected.base);
    }

    // A unit that holds the HMAC key can re-sign anything with it: each of these has its
    // HMAC made anew, and only the signature tells.
    void signature_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QList<QByteArray>>("trusted");
        QTest::addColumn<int>("check");
        const QByteArray maker = PackageBuilder::NewSigningKey();
        const QByteArray other = PackageBuilder::NewSigningKey();
        const QList<QByteArray> trusted{PackageBuilder::PublicKeyOf(maker)};
        PackageContents contents;
        contents.major = 2;
        contents.image = QByteArray(700, 'q');
        contents.sections = {{"master", section('m', 300)}};
        contents.script = "#!/bin/sh\ninstall\n";
        const QByteArray plain = PackageBuilder::Build(contents);
        contents.signingKeys = {maker};
        const QByteArray good = PackageBuilder::Build(contents);
        const int block = plain.size();
        const auto row = [&](const char* name, const QByteArray& package, SignatureCheck check,
                             const QByteArray& script = "#!/bin/sh\ninstall\n") {
            QTest::newRow(name) << package << script << trusted << int(check);
        };

        row("unsigned", plain, SignatureCheck::Unsigned);
        row("signed", good, SignatureCheck::Good);
        QTest::newRow("the maker's fixture")
            << readFile(kSignedFixture + ".bin") << readFile(kSignedFixture + ".sh")
            << QList<QByteArray>{PublicKeyFromPem(readFile(kSignedFixture + ".pub"))}
            << int(SignatureCheck::Good);
        PackageContents otherKey = contents;
        otherKey.signingKeys = {other};
        row("key the unit does not hold", PackageBuilder::Build(otherKey),
            SignatureCheck::UnknownKey);
        row("signature byte flipped", flipped(good, block + 32 + 32 + 10),
            SignatureCheck::BadSignature);
        row("version byte flipped", flipped(good, 21), SignatureCheck::BadSignature);
        row("image byte flipped", flipped(good, 30 + 350), SignatureCheck::BadSignature);
        row("last byte before the block flipped", flipped(good, block - 1),
            SignatureCheck::BadSignature);
        row("script digest in the block flipped", flipped(good, block + 5),
            SignatureCheck::BadSignature);
        row("script changed", good, SignatureCheck::ScriptMismatch, "#!/bin/sh\ninstall \n");
        row("no script", good, SignatureCheck::ScriptMismatch, {});
        QByteArray stripped = good.left(block);
        PackageBuilder::Resign(stripped, IntegrityKey());
        row("block cut off", stripped, SignatureCheck::Unsigned);

        // While a key is replaced a package carries the old key's and the new key's.
        PackageContents rotation = contents;
        rotation.signingKeys = {other, maker};
        const QByteArray both = PackageBuilder::Build(rotation);
        row("old and new key, the unit holds one", both, SignatureCheck::Good);
        row("old and new key, the held one's flipped", flipped(both, block + 32 + 96 + 32 + 10),
            SignatureCheck::BadSignature);
        row("old and new key, the other one's flipped", flipped(both, block + 32 + 32 + 10),
            SignatureCheck::Good);

        QByteArray none = good;
        none[none.size() - 9] = '\0';
        PackageBuilder::Resign(none, IntegrityKey());
        row("no signature counted", none, SignatureCheck::Malformed);
        QByteArray tooMany = good;
        tooMany[tooMany.size() - 9] = char(kMaxSignatures + 1);
        PackageBuilder::Resign(tooMany, IntegrityKey());
        row("more signatures than allowed", tooMany, SignatureCheck::Malformed);
    }

    void signature()
    {
        QFETCH(QByteArray, package);
        QFETCH(QByteArray, script);
        QFETCH(QList<QByteArray>, trusted);
        QFETCH(int, check);
        CheckedPackage checked;
        QCOMPARE(loadAll(package, &checked), LoadError::None);
        QCOMPARE(int(CheckSignature(checked.signature, sha256(script), trusted)), check);
    }

    // What lies in the block is covered by no signature: the package proper ends before it.
    void signedPackage_endsWhereTheBlockStarts_data()
    {
        QTest::addColumn<int>("pastTheData");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("error");
        QTest::newRow("section to the block") << 0 << false << int(LoadError::None);
        QTest::newRow("section one byte into the block")
            << 1 << false << int(LoadError::SectionsUnsound);
        QTest::newRow("image to the block") << 0 << true << int(LoadError::None);
        QTest::newRow("image one byte into the block") << 1 << true << int(LoadError::TooShort);
    }

    void signedPackage_endsWhereTheBlockStarts()
    {
        QFETCH(int, pastTheData);
        QFETCH(bool, image);
        QFETCH(int, error);
        PackageContents contents;
        if (image) {
            contents.image = QByteArray(100, 'q');
        } else {
            contents.header = "{\"master\": [0, " + QByteArray::number(20 + pastTheData) + "]}";
            contents.sections = {{"master", section('m', 12)}};
        }
        QByteArray package = PackageBuilder::Build(contents);
        if (image)
            package[26] = char(100 + pastTheData);
        QVERIFY(PackageBuilder::AppendSignatures(package, {PackageBuilder::NewSigningKey()}, {}));
        PackageBuilder::Resign(package, IntegrityKey());
        CheckedPackage checked;
        QCOMPARE(int(loadAll(package, &checked)), error);
    }

    void readInstaller_takesAWholeRegularFileUpToTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << "file" << qint64(0) << true;
        QTest::newRow("at the limit") << "file" << kMaxInstallerSize << true;
        QTest::newRow("a byte over it") << "file" << kMaxInstallerSize + 1 << false;
        QTest::newRow("missing") << "none" << qint64(0) << false;
        QTest::newRow("folder") << "folder" << qint64(0) << false;
        QTest::newRow("FIFO without a writer") << "fifo" << qint64(0) << false;
    }

    void readInstaller_takesAWholeRegularFileUpToTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("__up__quarn.sh"));
        const QByteArray bytes = pattern(int(size), 7, 3);
        if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), size);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        std::atomic<qint64> progress{0};
        const std::optional<QByteArray> script = ReadInstaller(path, &progress);
        QCOMPARE(script.has_value(), read);
        if (read) {
            QCOMPARE(*script, bytes);
            QCOMPARE(progress.load(), size);
        }
    }

    void makerKeys_areEd25519PublicKeys()
    {
        // A key file that is none warns, and fails this test.
        const QList<QByteArray> keys = MakerKeys();
        for (const QByteArray& key : keys)
            QCOMPARE(key.size(), kPublicKeySize);
        QVERIFY(PublicKeyFromPem(readFile(kSignedFixture + ".pub")).size() == kPublicKeySize);
        QVERIFY(PublicKeyFromPem(readFile(kSignedFixture + ".sh")).isEmpty());
    }

    void builder_appendsTheSignatureBlockAfterTheData()
    {
        PackageContents contents;
        contents.major = 2;
        contents.sections = {{"ka", section('k', 5)}};
        const QByteArray plain = PackageBuilder::Build(contents);
        contents.script = "#!/bin/sh\necho installed\n";
        const QByteArray key = PackageBuilder::NewSigningKey();
        contents.signingKeys = {key};
        const QByteArray package = PackageBuilder::Build(contents);

        const QByteArray block = package.mid(plain.size());
        QCOMPARE(block.size(), 32 + 96 + 9);
        QCOMPARE(block.left(32),
                 QCryptographicHash::hash(contents.script, QCryptographicHash::Sha256));
        QCOMPARE(block.mid(32, 32), PackageBuilder::PublicKeyOf(key));
        QCOMPARE(block.right(9), QByteArray("\x01QUARNSG1"));
        QCOMPARE(package.mid(1, 20), PackageBuilder::Sign(package.mid(21), IntegrityKey()));
    }

    void readSigningKey_takesEd25519PemOnly_data()
    {
        QTest::addColumn<QByteArray>("algorithm");
        QTest::addColumn<QString>("problem");
        QTest::newRow("Ed25519") << QByteArray("ED25519") << QString();
        QTest::newRow("Ed448") << QByteArray("ED448") << QStringLiteral("%1 is no Ed25519 key");
        QTest::newRow("no key") << QByteArray()
                                << QStringLiteral("cannot read a private key from %1");
    }

    void readSigningKey_takesEd25519PemOnly()
    {
        QFETCH(QByteArray, algorithm);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("maker.pem"));
        QByteArray raw;
        {
            FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
            QVERIFY(file);
            if (!algorithm.isEmpty()) {
                EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm.constData());
                QVERIFY(PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr));
                size_t length = 32;
                raw.resize(32);
                EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(raw.data()),
                                             &length);
                EVP_PKEY_free(key);
            } else {
                std::fputs("-----BEGIN PRIVATE KEY-----\nnone\n-----END PRIVATE KEY-----\n", file);
            }
            std::fclose(file);
        }
        QString error;
        const QByteArray key = PackageBuilder::ReadSigningKey(path, &error);
        if (problem.isEmpty()) {
            QCOMPARE(key, raw);
            QVERIFY(!PackageBuilder::PublicKeyOf(key).isEmpty());
        } else {
            QVERIFY(key.isEmpty());
            QCOMPARE(error, problem.arg(path));
        }
    }

    void verify_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<int>("check");
        PackageContents contents;
        contents.major = 3;
        contents.sections = {{"ka", section('k', 300)}};
        const QByteArray good = PackageBuilder::Build(contents);
        QTest::newRow("good") << good << int(PackageFile::Check::Match);
        QByteArray flipped = good;
        flipped[22] = char(flipped.at(22) ^ 0x01);
        QTest::newRow("byte 22 flipped") << flipped << int(PackageFile::Check::Mismatch);
        QByteArray digestFlipped = good;
        digestFlipped[20] = char(digestFlipped.at(20) ^ 0x80);
        QTest::newRow("digest flipped") << digestFlipped << int(PackageFile::Check::Mismatch);
        contents.key = "Five pale gulls fly!";
        QTest::newRow("other key")
            << PackageBuilder::Build(contents) << int(PackageFile::Check::Mismatch);
        QTest::newRow("truncated")
            << good.left(good.size() - 1) << int(PackageFile::Check::Mismatch);
        QTest::newRow("shorter than its digest")
            << good.left(15) << int(PackageFile::Check::Mismatch);
    }

    void verify()
    {
        QFETCH(QByteArray, package);
        QFETCH(int, check);
        MemoryPackage memory(package);
        QCOMPARE(int(memory.file.Verify(IntegrityKey())), check);
    }

    void version_andFlags()
    {
        PackageContents contents;
        contents.major = 2;
        contents.minor = 1;
        contents.build = 37;
        contents.image = QByteArray(5, 'i');
        MemoryPackage memory(PackageBuilder::Build(contents));
        const auto version = memory.file.ReadVersion();
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("2.1.37\n"));
        QVERIFY(version->hasImage);
        QVERIFY(!version->hasFirmware);
        QCOMPARE(memory.file.ReadImageLength(), std::optional<quint32>(5));
    }

    void imageLengthPastTheEnd_isNoImage()
    {
        PackageContents contents;
        contents.image = QByteArray(100, 'i');
        QByteArray package = PackageBuilder::Build(contents);
        package[26] = char(101);
        PackageBuilder::Resign(package, IntegrityKey());
        MemoryPackage memory(package);
        QCOMPARE(memory.file.Verify(IntegrityKey()), PackageFile::Check::Match);
        QVERIFY(!memory.file.ReadImageLength());
    }

    void firmwareHeader_withoutItsZero_isNotFound()
    {
        PackageContents contents;
        contents.header = QByteArray(R"({"ka": [0, 9, 0]})");
        QByteArray package = PackageBuilder::Build(contents);
        package.chop(1);
        MemoryPackage memory(package);
        qint64 base = 0;
        QVERIFY(!memory.file.ReadFirmwareHeader(*memory.file.ReadVersion(), &base));
    }

    void firmwareHeader_afterTheImage_givesTheSectionBase()
    {
        PackageContents contents;
        contents.image = QByteArray(10, 'i');
        contents.sections = {{"ka", section('k', 2)}};
        MemoryPackage memory(PackageBuilder::Build(contents));
        qint64 base = 0;
        const auto header = memory.file.ReadFirmwareHeader(*memory.file.ReadVersion(), &base);
        QCOMPARE(header.value_or("none"), QByteArray(R"({"ka": [0, 10, 0]})"));
        QCOMPARE(base, 30 + 10 + 4 + header->size() + 1);
        QCOMPARE(memory.file.ReadAt(base, 10).value_or(""), section('k', 2));
    }

    void geometry_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("fill");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<qint64>("packets");
        QTest::newRow("header only") << qint64(8) << qint64(65536) << 1 << qint64(256);
        QTest::newRow("one byte") << qint64(9) << qint64(65535) << 1 << qint64(256);
        QTest::newRow("one block") << qint64(8 + 65536) << qint64(0) << 1 << qint64(256);
        QTest::newRow("block and a byte") << qint64(8 + 65537) << qint64(65535) << 2 << qint64(512);
        QTest::newRow("255 blocks")
            << qint64(8 + 255 * 65536) << qint64(0) << 255 << qint64(255 * 256);
    }

    void geometry()
    {
        QFETCH(qint64, length);
        QFETCH(qint64, fill);
        QFETCH(int, blocks);
        QFETCH(qint64, packets);
        const Geometry g = SectionGeometry(length);
        QCOMPARE(g.fill, fill);
        QCOMPARE(g.blocks, blocks);
        QCOMPARE(g.packets, packets);
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("band900");
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<QString>("log");
        const auto ok = int(HeaderError::None);
        QTest::newRow("2.4 GHz members")
            << QByteArray(R"({"ha24":[0,9,1],"radio24":[9,9],"master":[18,9]})") << false << ok
            << QList<int>{0, 7, 9} << QString();
        QTest::newRow("ha24 on 900 MHz is ignored")
            << QByteArray(R"({"ha24":[0,9],"ha900":[9,9],"radio900":[18,9]})") << true << ok
            << QList<int>{2, 8} << QString();
        QTest::newRow("keypads, head, battery")
            << QByteArray(
                   R"({"ka":[0,9],"ka_any_xc7s6":[0,9],"ka_any_xc7s25":[0,9],"QU2HA":[0,9],"QU2BA":[0,9]})")
            << false << ok << QList<int>{4, 5, 6, 10, 11} << QString();
        QTest::newRow("unknown names ignored")
            << QByteArray(R"({"toaster":[1,2,3],"ka":[0,9,0,7,7]})") << false << ok << QList<int>{4}
            << QString();
        QTest::newRow("string member")
            << QByteArray(R"({"ka":[0,9],"master":"big"})") << false << int(HeaderError::NotAnArray)
            << QList<int>{} << QStringLiteral("Unexpected item in json header.");
        QTest::newRow("string element")
            << QByteArray(R"({"ka":[0,"9"]})") << false << int(HeaderError::NotAnInteger)
            << QList<int>{} << QStringLiteral("Unexpected item in json value.");
        QTest::newRow("real element")
            << QByteArray(R"({"ka":[0,9,1.5]})") << false << int(HeaderError::NotAnInteger)
            << QList<int>{} << QStringLiteral("Unexpected item in json value.");
        QTest::newRow("no JSON") << QByteArray("ka=0,9") << false << int(HeaderError::NotAnObject)
                                 << QList<int>{} << QString();
        QTest::newRow("array at the top")
            << QByteArray("[[0,9]]") << false << int(HeaderError::NotAnObject) << QList<int>{}
            << QString();
    }

    void header()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, band900);
        QFETCH(int, error);
        QFETCH(QList<int>, filled);
        QFETCH(QString, log);
        QuarnTest::LogCapture capture;
        SectionTable table{};
        QCOMPARE(int(ParseFirmwareHeader(text, band900, table)), error);
        if (!log.isEmpty())
            QCOMPARE(capture.lines().last(), log);
        if (error != int(HeaderError::None))
            return;
        QList<int> present;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (table[size_t(slot)].IsPresent())
                present << slot;
        }
        QCOMPARE(present, filled);
        static const quint8 kIds[kSlotCount] = {0x20, 0,    0x20, 0,    0x20, 0x20,
                                                0x20, 0x49, 0x49, 0x50, 0x54, 0x56};
        for (int slot : filled)
            QCOMPARE(table[size_t(slot)].id, kIds[slot]);
    }

    void sections_insideTheFile_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("sound");
        // Base 100, file of 1100 bytes: 1000 bytes of sections.
        QTest::newRow("all of it") << qint64(0) << qint64(1000) << true;
        QTest::newRow("ends at the end") << qint64(992) << qint64(8) << true;
        QTest::newRow("one byte past the end") << qint64(993) << qint64(8) << false;
        QTest::newRow("longer than the file") << qint64(0) << qint64(1001) << false;
        QTest::newRow("negative offset") << qint64(-1) << qint64(8) << false;
        QTest::newRow("shorter than its header") << qint64(0) << qint64(7) << false;
        QTest::newRow("negative length") << qint64(0) << qint64(-8) << false;
        QTest::newRow("offset overflows") << qint64(0x7fffffffffffff00) << qint64(0x100) << false;
    }

    void sections_insideTheFile()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, sound);
        SectionTable table{};
        table[eSlotMaster] = {offset, length, 0, 0x50};
        QCOMPARE(SectionsAreSound(table, 100, 1100), sound);
    }

    void sections_beyondTheBlockCountByte_areRefused()
    {
        SectionTable table{};
        const qint64 length = 8 + 256 * kBlockSize;
        table[eSlotMaster] = {0, length, 0, 0x50};
        QVERIFY(!SectionsAreSound(table, 0, length));
        table[eSlotMaster].length = length - kBlockSize;
        QVERIFY(SectionsAreSound(table, 0, length));
    }

    void plan_data()
    {
        QTest::addColumn<QString>("headCode");
        QTest::addColumn<QString>("keypadCode");
        QTest::addColumn<QStringList>("programmed");
        QTest::newRow("usual codes")
            << "01"
            << "01" << QStringList{"HCC", "HCC900", "KEY", "RCC", "RCC900", "MST", "BBM", "HDC"};
        QTest::newRow("head 04") << "04"
                                 << "01"
                                 << QStringList{"KEY", "RCC", "RCC900", "MST", "BBM", "HDC"};
        QTest::newRow("keypad 02")
            << "01"
            << "02"
            << QStringList{"HCC", "HCC900", "KEY_7S6", "RCC", "RCC900", "MST", "BBM", "HDC"};
        QTest::newRow("keypad 03")
            << "01"
            << "03"
            << QStringList{"HCC", "HCC900", "KEY_7S25", "RCC", "RCC900", "MST", "BBM", "HDC"};
    }

    void plan()
    {
        QFETCH(QString, headCode);
        QFETCH(QString, keypadCode);
        QFETCH(QStringList, programmed);
        SectionTable table{};
        for (Section& s : table)
            s.length = 8;
        QStringList rows;
        for (int row = 0; row < kPlanRows; ++row) {
            if (ShouldProgram(row, table, headCode, keypadCode))
                rows << QString::fromLatin1(kPlan.at(size_t(row)).name);
        }
        QCOMPARE(rows, programmed);
        table = {};
        for (int row = 0; row < kPlanRows; ++row)
            QVERIFY(!ShouldProgram(row, table, headCode, keypadCode));
    }

    void plan_afterAProgrammedRow_goesToTheNextGroup_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("next");
        QTest::newRow("HCC to KEY") << 5 << 13;
        QTest::newRow("HCC900 to KEY") << 9 << 13;
        QTest::newRow("KEY to RCC") << 13 << 19;
        QTest::newRow("KEY_7S25 to RCC") << 17 << 19;
        QTest::newRow("RCC to MST") << 19 << 23;
        QTest::newRow("MST to BBM") << 23 << 25;
        QTest::newRow("BBM to HDC") << 25 << 27;
        QTest::newRow("HDC to the head reset") << 27 << 29;
    }

    void plan_afterAProgrammedRow_goesToTheNextGroup()
    {
        QFETCH(int, step);
        QFETCH(int, next);
        const int row = RowOfStep(step);
        QCOMPARE(EraseStepOfRow(row), step);
        QCOMPARE(kPlan.at(size_t(row)).firstStep, step);
        QCOMPARE(ActionOfStep(step), SectionAction::Erase);
        QCOMPARE(RowOfStep(WriteStepOfRow(row)), row);
        QCOMPARE(ActionOfStep(WriteStepOfRow(row)), SectionAction::Write);
        QCOMPARE(FirstStepOfNextGroup(row), next);
    }
};

QUARN_TEST_MAIN(TestUpdatePackage)
#include "tst_updatePackage.moc"
