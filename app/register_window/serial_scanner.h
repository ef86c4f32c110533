// A handheld scanner in its serial (USB virtual COM) mode: its port read as
// the bytes come, and each record in them handed over once whole, whatever
// the scanner adds after it and however the port splits it. What is no
// record, and the port going away, are said.
#pragma once

#include "record_stream.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

class TSerialScanner : public QObject {
    Q_OBJECT

public:
    explicit TSerialScanner(QObject* parent = nullptr);

    // Opens the port ("/dev/ttyACM0", "COM3"); false with the reason in
    // `error` when it cannot be.
    bool Open(const QString& port, QString& error);
    void Close();
    bool IsOpen() const { return FPort.isOpen(); }

signals:
    // A whole record, its bytes as the scanner sent them (code page 936).
    void RecordArrived(const QByteArray& record);
    // What came that is no record, in Chinese.
    void Problem(const QString& text);
    // The port went away (the scanner unplugged); it is closed.
    void Gone(const QString& reason);

private:
    void ReadAvailable();
    void Hand(const std::vector<TStreamPiece>& pieces);

    QSerialPort FPort;
    TRecordStream FStream;
};
