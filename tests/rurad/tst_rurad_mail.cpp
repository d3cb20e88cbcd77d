// Mail settings: the "EMAILBOX" section with its Base64 password, letters to an SMTP server on
// this computer, the test letter, the cancel hook, missing attachments, and the settings dialog.
#include "FakeSmtpServer.h"
#include "ShownErrors.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "rurad/KvSendMail.h"
#include "rurad/KvSmtpClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The decoded text part of a letter (base64 in code page 1251).
QString BodyOf(const QByteArray& data)
{
    const int start = data.indexOf("Content-Transfer-Encoding: base64\r\n\r\n");
    if (start < 0)
        return QString();
    const int from = start + int(qstrlen("Content-Transfer-Encoding: base64\r\n\r\n"));
    int end = data.indexOf("\r\n--", from);
    if (end < 0)
        end = data.size();
    return TCp1251::Decode(QByteArray::fromBase64(data.mid(from, end - from)));
}

// Starts the server and points the mail at it.
void ServeMail(TFakeSmtpServer& server, TKvSendMail& mail)
{
    server.start();
    mail.SetHost(QStringLiteral("127.0.0.1"));
    mail.SetPort(server.Port());
}

} // namespace

class TRuradMailTest : public QObject {
    Q_OBJECT
private slots:
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void sendsALetterWithAttachment();
    void testLetterGoesToTheSender();
    void authLoginWhenPlainIsNotOffered();
    void failuresAfterDisconnecting_data();
    void failuresAfterDisconnecting();
    void cancelAndMissingFiles();
    void startTlsIsRequiredWhenAsked();
    void tlsStartsOnConnecting();
    void dialogTestButtonAndOk();
    void dialogShowsAddressesWhole();
    void dialogRefusesWhatTheFileCannotHold_data();
    void dialogRefusesWhatTheFileCannotHold();

private:
    QTemporaryDir FDir;
};

void TRuradMailTest::settingsRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("latin") << "secret" << "c2VjcmV0";
    QTest::newRow("cyrillic") << QStringLiteral("Пароль") << "z+Dw7uv8";
    QTest::newRow("empty") << "" << "";
}

void TRuradMailTest::settingsRoundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    const QString file = FDir.filePath(QStringLiteral("remote.ini"));
    QFile::remove(file);
    {
        TKvIniFile ini(file);
        ini.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("CAPTION"), QStringLiteral("x"));
        ini.WriteString(KvMailSection, QStringLiteral("OTHER"), QStringLiteral("kept"));
        ini.UpdateFile();
    }
    TKvSendMail mail;
    mail.SetHost(QStringLiteral("smtp.example"));
    mail.SetPort(587);
    mail.SetUserName(QStringLiteral("user"));
    mail.SetPassword(password);
    mail.SetUseTLS(true);
    mail.SetAddressFrom(QStringLiteral("me@example"));
    mail.SetAddressTo(QStringLiteral("not@stored"));
    mail.SaveToFile(file);
    TKvIniFile ini(file);
    QCOMPARE(ini.ReadSection(KvMailSection),
             (QStringList{QStringLiteral("OTHER"), QStringLiteral("HOST"), QStringLiteral("PORT"), QStringLiteral("USERNAME"),
                          QStringLiteral("PASSWORD"), QStringLiteral("USE_TLS"), QStringLiteral("ADDRESS_FROM")}));
    QCOMPARE(ini.ReadString(KvMailSection, QStringLiteral("PASSWORD"), QStringLiteral("?")), stored);
    QCOMPARE(ini.ReadString(KvMailSection, QStringLiteral("USE_TLS"), QString()), QStringLiteral("1"));
    TKvSendMail back;
    back.LoadFromFile(file);
    QCOMPARE(back.Password(), password);
    QCOMPARE(back.Port(), quint16(587));
    QCOMPARE(back.Host(), QStringLiteral("smtp.example"));
    QCOMPARE(back.UseTLS(), true);
    QCOMPARE(back.AddressFrom(), QStringLiteral("me@example"));
    QCOMPARE(back.AddressTo(), QString());
    // Defaults of a missing section.
    TKvSendMail empty;
    empty.LoadFromFile(FDir.filePath(QStringLiteral("none.ini")));
    QCOMPARE(empty.Port(), quint16(25));
    QCOMPARE(empty.UseTLS(), false);
    empty.SaveToIni(nullptr, KvMailSection);
}

void TRuradMailTest::sendsALetterWithAttachment()
{
    TFakeSmtpServer server;
    server.start();
    const QString attachment = FDir.filePath(QStringLiteral("отчёт.txt"));
    {
        QFile f(attachment);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("line\r\n.dot line\r\n");
    }
    TKvSendMail mail;
    mail.SetHost(QStringLiteral("[HOST]"));
    mail.SetPort(server.Port());
    mail.SetUserName(QStringLiteral("user"));
    mail.SetPassword(QStringLiteral("Pa55"));
    mail.SetAddressFrom(QStringLiteral("Отдел <me@example.org>"));
    mail.SetAddressTo(QStringLiteral("a@example.org, Кто-то <b@example.org>"));
    mail.SetSubject(QStringLiteral("Тема [N]"));
    mail.SetBody(QStringLiteral("Привет\n.\nКонец"));
    const QStringList files{attachment, QStringLiteral("   ")};
    mail.SetFileNames(&files);
    mail.OnMacroReplace = [](QObject*, const QString& text) {
        return QString(text).replace(QStringLiteral("[HOST]"), QStringLiteral("127.0.0.1"));
    };
    mail.OnReplaceText = [](const QString& text) { return QString(text).replace(QStringLiteral("[N]"), QStringLiteral("7")); };
    mail.Send();
    const QStringList commands = server.Commands();
    QCOMPARE(commands.value(1), QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(QByteArray("\0user\0Pa55", 10).toBase64()));
    QCOMPARE(commands.mid(2, 3), (QStringList{QStringLiteral("MAIL FROM:<me@example.org>"), QStringLiteral("RCPT TO:<a@example.org>"),
                                              QStringLiteral("RCPT TO:<b@example.org>")}));
    QCOMPARE(commands.last(), QStringLiteral("QUIT"));
    const QByteArray data = server.Data();
    QVERIFY2(data.contains("Subject: =?UTF-8?B?" + QStringLiteral("Тема 7").toUtf8().toBase64() + "?="), data.constData());
    QVERIFY(data.contains("Content-Type: text/plain; charset=\"windows-1251\""));
    QVERIFY(data.contains("Content-Type:  application/octet-stream"));
    QCOMPARE(BodyOf(data), QStringLiteral("Привет\r\n.\r\nКонец"));
    // The attachment arrives whole; the blank file name was skipped.
    const int at = data.indexOf("filename=");
    QVERIFY(at > 0);
    const int from = data.indexOf("\r\n\r\n", at) + 4;
    QCOMPARE(QByteArray::fromBase64(data.mid(from, data.indexOf("\r\n--", from) - from)), QByteArray("line\r\n.dot line\r\n"));
    QCOMPARE(data.count("Content-Disposition: attachment"), 1);
}

void TRuradMailTest::testLetterGoesToTheSender()
{
    TFakeSmtpServer server;
    TKvSendMail mail;
    ServeMail(server, mail);
    mail.SetAddressFrom(QStringLiteral("me@example.org"));
    mail.SetAddressTo(QStringLiteral("other@example.org"));
    mail.SetSubject(QStringLiteral("S"));
    mail.SetBody(QStringLiteral("B"));
    const QStringList files{FDir.filePath(QStringLiteral("missing.bin"))};
    mail.SetFileNames(&files);
    mail.SendTestMail();
    const QStringList commands = server.Commands();
    // No user name: no authentication.
    QCOMPARE(commands.value(1), QStringLiteral("MAIL FROM:<me@example.org>"));
    QCOMPARE(commands.value(2), QStringLiteral("RCPT TO:<me@example.org>"));
    QVERIFY(server.Data().contains("Subject: =?UTF-8?B?" + QStringLiteral("Проверка отправки тестового письма").toUtf8().toBase64()));
    QCOMPARE(BodyOf(server.Data()),
             QStringLiteral("Если вы видете данное сообщение, то компонент отправки почты настроен правильно."));
    QCOMPARE(mail.AddressTo(), QStringLiteral("other@example.org"));
    QCOMPARE(mail.Subject(), QStringLiteral("S"));
    QCOMPARE(mail.FileNames(), files);
}

void TRuradMailTest::authLoginWhenPlainIsNotOffered()
{
    TFakeSmtpServer server;
    server.AuthLine = "250-AUTH LOGIN";
    TKvSendMail mail;
    ServeMail(server, mail);
    mail.SetUserName(QStringLiteral("имя"));
    mail.SetPassword(QStringLiteral("секрет"));
    mail.SetAddressFrom(QStringLiteral("me@example.org"));
    mail.SendTestMail();
    const QStringList commands = server.Commands();
    QCOMPARE(commands.mid(1, 3), (QStringList{QStringLiteral("AUTH LOGIN"), QString::fromLatin1(QStringLiteral("имя").toUtf8().toBase64()),
                                              QString::fromLatin1(QStringLiteral("секрет").toUtf8().toBase64())}));
}

void TRuradMailTest::failuresAfterDisconnecting_data()
{
    QTest::addColumn<QByteArray>("auth");
    QTest::addColumn<QByteArray>("rcpt");
    QTest::addColumn<QString>("message");
    QTest::newRow("authentication refused") << QByteArray("535 5.7.8 Authentication failed") << QByteArray("250 OK")
                                            << "535 5.7.8 Authentication failed";
    QTest::newRow("recipient refused") << QByteArray("235 OK") << QByteArray("550 No such user") << "550 No such user";
    // A hostile server's reply without end is cut off instead of filling the memory.
    QTest::newRow("endless reply") << QByteArray("235 OK") << QByteArray("250-more\r\n").repeated(8000) + "250 OK"
                                   << "ответ сервера слишком длинный";
}

void TRuradMailTest::failuresAfterDisconnecting()
{
    QFETCH(QByteArray, auth);
    QFETCH(QByteArray, rcpt);
    QFETCH(QString, message);
    TFakeSmtpServer server;
    server.AuthAnswer = auth;
    server.RcptAnswer = rcpt;
    TKvSendMail mail;
    ServeMail(server, mail);
    mail.SetUserName(QStringLiteral("u"));
    mail.SetPassword(QStringLiteral("Secret-77"));
    mail.SetAddressFrom(QStringLiteral("me@example.org"));
    try {
        mail.SendTestMail();
        QFAIL("no error");
    } catch (const Exception& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        QVERIFY(!e.Message().contains(QStringLiteral("Secret-77")));
    }
    // The server may still be writing a long reply when the client says goodbye.
    QTRY_COMPARE(server.Commands().last(), QStringLiteral("QUIT"));
    QCOMPARE(mail.Subject(), QString());
}

void TRuradMailTest::cancelAndMissingFiles()
{
    TFakeSmtpServer server;
    TKvSendMail mail;
    ServeMail(server, mail);
    mail.SetAddressTo(QStringLiteral("a@example.org"));
    mail.BeforeSendMail = [&mail](QObject* Sender) {
        QVERIFY(Sender == &mail);
        mail.SetCancelFlag(true);
    };
    mail.Send();
    mail.BeforeSendMail = nullptr;
    const QString missing = FDir.filePath(QStringLiteral("нет.pdf"));
    const QStringList files{missing};
    mail.SetFileNames(&files);
    KV_EXPECT_THROW(mail.Send(), Exception, QStringLiteral("Файл %1 не найден").arg(missing));
    mail.SetFileNames(nullptr);
    QVERIFY(mail.FileNames().isEmpty());
    QCOMPARE(server.Connections(), 0);
}

void TRuradMailTest::startTlsIsRequiredWhenAsked()
{
    // A server without STARTTLS gets neither the password nor the letter.
    TFakeSmtpServer server;
    server.start();
    TKvSmtpClient client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = server.Port();
    client.TlsMode = TKvSmtpClient::tlsStartTls;
    client.UserName = QStringLiteral("u");
    client.Password = QStringLiteral("Secret-77");
    TKvSmtpMessage message;
    message.From = message.To = QStringLiteral("me@example.org");
    KV_EXPECT_THROW(client.Send(message), Exception, QStringLiteral("STARTTLS"));
    const QStringList commands = server.Commands();
    QCOMPARE(commands.first().left(4), QStringLiteral("EHLO"));
    for (const QString& c : commands)
        QVERIFY2(!c.startsWith(QLatin1String("AUTH")) && !c.startsWith(QLatin1String("MAIL")), qPrintable(c));
}

// "Использовать TLS" starts TLS as soon as the connection is made: a server that greets in plain
// text hears no SMTP command, no password and no letter. Only the relay and submission ports,
// whose servers offer nothing but STARTTLS, start it by that command.
void TRuradMailTest::tlsStartsOnConnecting()
{
    TFakeSmtpServer server;
    TKvSendMail mail;
    ServeMail(server, mail);
    mail.SetUseTLS(true);
    mail.SetUserName(QStringLiteral("u"));
    mail.SetPassword(QStringLiteral("Secret-77"));
    mail.SetAddressFrom(QStringLiteral("me@example.org"));
    QVERIFY_THROWS_EXCEPTION(Exception, mail.SendTestMail());
    for (const QString& c : server.Commands())
        QVERIFY2(!c.startsWith(QLatin1String("EHLO")) && !c.startsWith(QLatin1String("AUTH"))
                     && !c.startsWith(QLatin1String("MAIL")) && !c.contains(QLatin1String("Secret-77")),
                 qPrintable(c));
    QVERIFY(server.Data().isEmpty());

    QCOMPARE(TKvSendMail::TlsModeFor(false, 465), int(TKvSmtpClient::tlsNone));
    QCOMPARE(TKvSendMail::TlsModeFor(false, 587), int(TKvSmtpClient::tlsNone));
    QCOMPARE(TKvSendMail::TlsModeFor(true, 465), int(TKvSmtpClient::tlsImplicit));
    QCOMPARE(TKvSendMail::TlsModeFor(true, 2465), int(TKvSmtpClient::tlsImplicit));
    QCOMPARE(TKvSendMail::TlsModeFor(true, 25), int(TKvSmtpClient::tlsStartTls));
    QCOMPARE(TKvSendMail::TlsModeFor(true, 587), int(TKvSmtpClient::tlsStartTls));
}

void TRuradMailTest::dialogTestButtonAndOk()
{
    TFakeSmtpServer server;
    server.start();
    TKvSendMail mail;
    mail.SetHost(QStringLiteral("old.host"));
    mail.SetPassword(QStringLiteral("old"));
    TTestDialogService dialogs;
    TShownErrors shown;
    dialogs.ExpectModal(QStringLiteral("frmKvSendMailEditor"), [&server](QDialog* d) {
        auto* host = KvChild<QLineEdit>(d, "edtHost");
        auto* port = KvChild<QSpinBox>(d, "edtPort");
        auto* password = KvChild<QLineEdit>(d, "edtPassword");
        auto* test = KvChild<QPushButton>(d, "btnTest");
        if (host->text() != QLatin1String("old.host") || password->echoMode() != QLineEdit::Password
            || port->maximum() != 32000 || port->minimum() != 1)
            return int(mrCancel);
        host->setText(QStringLiteral("127.0.0.1"));
        port->setValue(server.Port());
        password->setText(QString());
        KvChild<QLineEdit>(d, "edtAddressFrom")->setText(QStringLiteral("me@example.org"));
        test->click();                     // sent: the success message
        host->setText(QStringLiteral("127.0.0.1"));
        port->setValue(1);                 // nobody listens: shown, the dialog stays
        test->click();
        port->setValue(server.Port());
        KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk")->click();
        return d->result();
    });
    dialogs.ExpectMessage(QStringLiteral("Тестовое письмо успешно отправлено"));
    QVERIFY(mail.EditComponent());
    dialogs.VerifyAllUsed();
    QVERIFY2(shown.Messages.size() == 1, qPrintable(shown.Messages.join(QLatin1Char(10))));
    QCOMPARE(mail.Host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(mail.Port(), server.Port());
    QCOMPARE(mail.Password(), QString());
    QCOMPARE(mail.AddressFrom(), QStringLiteral("me@example.org"));
    // Cancel leaves the component as it was.
    dialogs.ExpectModal(QStringLiteral("frmKvSendMailEditor"), [](QDialog* d) {
        KvChild<QLineEdit>(d, "edtHost")->setText(QStringLiteral("changed"));
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnCancel"), Qt::LeftButton);
        return d->result();
    });
    QVERIFY(!KvEditSendMail(&mail));
    QCOMPARE(mail.Host(), QStringLiteral("127.0.0.1"));
}

// The settings window shows a server's name and a sender's address of usual length whole.
void TRuradMailTest::dialogShowsAddressesWhole()
{
    TfrmKvSendMailEditor form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<std::pair<QLineEdit*, QString>> cases = {
        {KvChild<QLineEdit>(&form, "edtHost"), QStringLiteral("smtp.mail.example-company.ru")},
        {KvChild<QLineEdit>(&form, "edtUserName"), QStringLiteral("sales.department@example-company.ru")},
        {KvChild<QLineEdit>(&form, "edtAddressFrom"), QStringLiteral("sales.department@example-company.ru")}};
    for (const auto& [edit, text] : cases) {
        edit->setText(text);
        // The room of the text: the edit less its frame and text margins.
        const int room = edit->width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) - 4;
        QVERIFY2(edit->fontMetrics().horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(edit->objectName())
                                .arg(edit->fontMetrics().horizontalAdvance(text))
                                .arg(room)));
    }
}

// The settings go into "remote.ini" (code page 1251): a letter it lacks, typed into any field, is
// refused by OK, naming the field, which gets the keyboard; the dialog stays open and Cancel leaves
// the settings as they were. The password shows as "*".
void TRuradMailTest::dialogRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("host") << "edtHost" << "Адрес SMTP сервера";
    QTest::newRow("user") << "edtUserName" << "Имя пользователя";
    QTest::newRow("password") << "edtPassword" << "Пароль";
    QTest::newRow("sender") << "edtAddressFrom" << "Адрес отправителя";
}

void TRuradMailTest::dialogRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    TKvSendMail mail;
    mail.SetHost(QStringLiteral("old.host"));
    mail.SetUserName(QStringLiteral("old"));
    mail.SetPassword(QStringLiteral("pw"));
    TTestDialogService dialogs;
    bool stayedOpen = false;
    QString focused, masked;
    dialogs.ExpectModal(QStringLiteral("frmKvSendMailEditor"), [&](QDialog* d) {
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d))
            return int(mrCancel);
        masked = KvChild<QLineEdit>(d, "edtPassword")->displayText();
        auto* edit = KvChild<QLineEdit>(d, field.toLatin1().constData());
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        for (const QChar ch : QStringLiteral("Müller"))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        dialogs.ExpectMessage(QStringLiteral("Поле «%1»: символ «ü» (U+00FC)").arg(caption));
        QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
        stayedOpen = d->isVisible() && d->result() == 0;
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
        return d->result();
    });
    QVERIFY(!mail.EditComponent());
    dialogs.VerifyAllUsed();
    QVERIFY(stayedOpen);
    QCOMPARE(focused, field);
    QCOMPARE(masked, QStringLiteral("**"));
    QCOMPARE(mail.Host(), QStringLiteral("old.host"));
    QCOMPARE(mail.UserName(), QStringLiteral("old"));
    QCOMPARE(mail.Password(), QStringLiteral("pw"));
}

QTEST_MAIN(TRuradMailTest)
#include "tst_rurad_mail.moc"
