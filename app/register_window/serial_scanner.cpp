/*
 * Turns the bytes a serial port delivers into the scanner's signals. Each readyRead passes what
 * arrived to the record stream, and Hand turns the pieces the stream returns into RecordArrived or
 * Problem. Open resets the stream so nothing from an earlier port carries over. Close flushes the
 * stream, and a resource or read error closes the port and emits Gone with the port's reason.
 */
#include "serial_scanner.h"

TSerialScanner::TSerialScanner(QObject* parent) : QObject(parent) {
    connect(&FPort, &QSerialPort::readyRead, this, &TSerialScanner::ReadAvailable);
    connect(&FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Only errors that mean the port is lost end it; any other error leaves the port open and
        // says nothing.
        if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
        // The reason is read before Close, while the port still holds it.
        const QString reason = FPort.errorString();
        Close();
        emit Gone(reason);
    });
}

bool TSerialScanner::Open(const QString& port, QString& error) {
    Close();
    FStream = TRecordStream();
    FPort.setPortName(port);
    if (!FPort.open(QIODevice::ReadOnly)) {
        error = FPort.errorString();
        return false;
    }
    return true;
}

void TSerialScanner::Close() {
    // Closing a port that is not open hands nothing over, so Close can run again from Open or the
    // error handler without flushing twice.
    if (!FPort.isOpen()) return;
    FPort.close();
    // A record begun when the port closed is not handed over half.
    Hand(FStream.Finish());
}

void TSerialScanner::ReadAvailable() {
    const QByteArray bytes = FPort.readAll();
    Hand(FStream.Add(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

void TSerialScanner::Hand(const std::vector<TStreamPiece>& pieces) {
    for (const TStreamPiece& piece : pieces) {
        switch (piece.Kind) {
        case TStreamPiece::TKind::Record:
            emit RecordArrived(QByteArray::fromStdString(piece.Bytes));
            break;
        case TStreamPiece::TKind::Ignored:
            emit Problem(QStringLiteral("扫描枪送来的 %1 个字节不是公文条码记录，已忽略。").arg(piece.Bytes.size()));
            break;
        case TStreamPiece::TKind::TooLong:
            emit Problem(QStringLiteral("扫描枪送来的记录超过一个条码所能容纳的长度，已忽略。"));
            break;
        case TStreamPiece::TKind::Incomplete:
            emit Problem(QStringLiteral("扫描枪送来的记录不完整，未登记：请重新扫描这份公文。"));
            break;
        }
    }
}
