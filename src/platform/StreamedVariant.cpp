#include "StreamedVariant.h"

#include <QIODevice>
#include <QMetaType>

namespace {

// Type numbers of streams older than Qt 6, as QVariant's reader maps them.
constexpr quint32 Qt5UserType = 1024;
constexpr quint32 Qt5FirstGuiType = 64;
constexpr quint32 Qt5LastGuiType = 87;
constexpr quint32 Qt5SizePolicy = 121;
constexpr quint32 Qt5RegExp = 27;
constexpr quint32 Qt4UserType = 127;
constexpr quint32 Qt4SizePolicy = 75;
constexpr quint32 Qt4ExtCoreShift = 97;
constexpr int GuiTypeDelta = QMetaType::FirstGuiType - int(Qt5FirstGuiType);

// The least each item takes in the stream: a variant's type number, a text's or bytes' length.
constexpr qint64 LeastItemBytes = 4;

// Types whose own reader reads a bounded amount and calls no variant reader: Qt reads them. Every other type with a
// reader of its own (images, brushes, pens, polygons, text formats, easing curves, a user's types) is not read.
bool readByQt(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QLocale:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QRegularExpression:
    // JSON and CBOR are parsed with a depth limit of their own.
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
    case QMetaType::QCborSimpleType:
    case QMetaType::QCborValue:
    case QMetaType::QCborArray:
    case QMetaType::QCborMap:
    case QMetaType::QColor:
    case QMetaType::QFont:
    case QMetaType::QTextLength:
    case QMetaType::QTransform:
    case QMetaType::QMatrix4x4:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QVector4D:
    case QMetaType::QQuaternion:
    case QMetaType::QSizePolicy:
        return true;
    default:
        return false;
    }
}

enum class Walk {
    // Qt's read of what was walked succeeds, or fails only as Qt's own reads fail.
    Bounded,
    // Qt's read would fail: a count that the bytes left cannot hold (Qt would first reserve room for it all).
    CannotHold,
    // Not to be read by Qt.
    TooDeep,
    Unknown,
};

class Walker
{
public:
    Walker(QDataStream &stream, qint64 size)
        : m_stream(stream)
        , m_size(size)
    {
    }

    QString unknownType() const { return m_unknownType; }

    // The type number of the variant that starts here, read as QVariant's reader reads it, past its header.
    int header()
    {
        quint32 type = 0;
        m_stream >> type;
        const int version = m_stream.version();
        if (version < QDataStream::Qt_5_0) {
            if (type == Qt4UserType)
                type = Qt5UserType;
            else if (type >= 128 && type != Qt5UserType)
                type -= Qt4ExtCoreShift;
            else if (type == Qt4SizePolicy)
                type = Qt5SizePolicy;
            else if (type > Qt4SizePolicy && type <= 86)
                type -= 1;
        }
        if (version < QDataStream::Qt_6_0) {
            if (type == Qt5UserType)
                type = QMetaType::User;
            else if (type >= Qt5FirstGuiType && type <= Qt5LastGuiType)
                type += GuiTypeDelta;
            else if (type == Qt5SizePolicy)
                type = QMetaType::QSizePolicy;
            else if (type == Qt5RegExp)
                type = quint32(QMetaType::fromName("QRegExp").id());
        }
        if (version >= QDataStream::Qt_4_2) {
            qint8 isNull = 0;
            m_stream >> isNull;
        }
        if (type == QMetaType::User) {
            QByteArray name;
            m_stream >> name;
            type = quint32(QMetaType::fromName(name).id());
        }
        return int(type);
    }

    Walk variant(int depth)
    {
        QIODevice *device = m_stream.device();
        const qint64 start = device->pos();
        const int type = header();
        if (m_stream.status() != QDataStream::Ok)
            return Walk::Bounded;
        switch (type) {
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
        case QMetaType::QByteArrayList:
            return items(depth, type, LeastItemBytes);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return items(depth, type, 2 * LeastItemBytes);
        case QMetaType::QVariant:
            return depth >= StreamedVariant::MostDepth ? Walk::TooDeep : variant(depth + 1);
        default:
            break;
        }
        const QMetaType metaType(type);
        // An unknown type reads as an invalid value, one without a reader as a failed read: both are bounded.
        if (metaType.isValid() && metaType.hasRegisteredDataStreamOperators() && !readByQt(type)) {
            m_unknownType = QString::fromLatin1(metaType.name());
            return Walk::Unknown;
        }
        device->seek(start);
        QVariant value;
        m_stream >> value;
        return Walk::Bounded;
    }

private:
    // A list or a map: its count, then each item as Qt reads it, until one fails.
    Walk items(int depth, int type, qint64 leastItem)
    {
        if (depth >= StreamedVariant::MostDepth)
            return Walk::TooDeep;
        quint32 count = 0;
        m_stream >> count;
        if (m_stream.status() != QDataStream::Ok)
            return Walk::Bounded;
        const qint64 owedBefore = m_owed;
        const qint64 left = m_size - m_stream.device()->pos();
        if (qint64(count) * leastItem > left - owedBefore)
            return Walk::CannotHold;
        for (quint32 i = 0; i < count; ++i) {
            // What the items after this one, and those after every list around it, take at least.
            m_owed = owedBefore + qint64(count - i - 1) * leastItem;
            Walk walked = Walk::Bounded;
            if (type == QMetaType::QStringList) {
                QString text;
                m_stream >> text;
            } else if (type == QMetaType::QByteArrayList) {
                QByteArray bytes;
                m_stream >> bytes;
            } else {
                if (type != QMetaType::QVariantList) {
                    QString key;
                    m_stream >> key;
                }
                if (m_stream.status() == QDataStream::Ok)
                    walked = variant(depth + 1);
            }
            if (walked != Walk::Bounded || m_stream.status() != QDataStream::Ok) {
                m_owed = owedBefore;
                return walked;
            }
        }
        m_owed = owedBefore;
        return Walk::Bounded;
    }

    QDataStream &m_stream;
    qint64 m_size;
    qint64 m_owed = 0;
    QString m_unknownType;
};

} // namespace

std::optional<QVariant> StreamedVariant::read(const QByteArray &bytes, QDataStream::Version version, QString *why)
{
    int type = 0;
    Walk walked = Walk::Bounded;
    QString unknownType;
    {
        QByteArray copy = bytes;
        QDataStream stream(&copy, QIODevice::ReadOnly);
        stream.setVersion(version);
        Walker walker(stream, copy.size());
        const qint64 start = stream.device()->pos();
        type = walker.header();
        stream.device()->seek(start);
        stream.resetStatus();
        walked = walker.variant(0);
        unknownType = walker.unknownType();
    }
    switch (walked) {
    case Walk::Bounded:
        break;
    case Walk::CannotHold:
        // Qt's read fails, and a list or a map that fails is emptied, each around it too: what is left is the
        // outermost one, empty.
        switch (type) {
        case QMetaType::QVariantList:
            return QVariant(QVariantList());
        case QMetaType::QStringList:
            return QVariant(QStringList());
        case QMetaType::QByteArrayList:
            return QVariant::fromValue(QByteArrayList());
        case QMetaType::QVariantMap:
            return QVariant(QVariantMap());
        case QMetaType::QVariantHash:
            return QVariant(QVariantHash());
        default:
            *why = QStringLiteral("it says it holds more than it does");
            return std::nullopt;
        }
    case Walk::TooDeep:
        *why = QStringLiteral("it is nested more than %1 levels deep").arg(MostDepth);
        return std::nullopt;
    case Walk::Unknown:
        *why = QStringLiteral("it holds a value of type %1, which Quillmere does not read").arg(unknownType);
        return std::nullopt;
    }
    QByteArray copy = bytes;
    QDataStream stream(&copy, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    return value;
}
