// tervio-cardfeed: lays an identity card into the feed folder that libRdCard.so reads
// cards from, for tests and the demo.
#include "CardFeedWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Ties a card field to its command-line option. The same table registers the options and later
// reads their values, so the two cannot drift apart.
struct FieldOption
{
    CardTextField field;
    const char *name;
    const char *help;
};

constexpr FieldOption kFieldOptions[] = {
    {CardTextField::Name, "name", "the holder's name (up to 15 characters)"},
    {CardTextField::Sex, "sex", "sex code: 1 (男), 2 (女); 男 and 女 are understood"},
    {CardTextField::Nation, "nation", "two-digit ethnic group code, e.g. 01"},
    {CardTextField::BirthDate, "birth", "birth date YYYYMMDD"},
    {CardTextField::Address, "address", "the address (up to 35 characters)"},
    {CardTextField::IdNumber, "id", "the 18-character ID number"},
    {CardTextField::Authority, "authority", "the issuing authority (up to 15 characters)"},
    {CardTextField::ValidFrom, "valid-from", "validity start YYYYMMDD"},
    {CardTextField::ValidTo, "valid-to", "validity end YYYYMMDD or text such as 长期"},
};

// Returns the exit status, so main can report and leave in one statement.
int Fail(const QString &message)
{
    std::fprintf(stderr, "tervio-cardfeed: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tervio-cardfeed"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lays an identity card into a card reader feed folder (read by libRdCard.so). "
                       "Without --photo a plain stand-in photo is drawn."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("feed"), QStringLiteral("the feed folder (default: $TERVIO_CARD_FEED)"),
        QStringLiteral("folder")});
    parser.addOption({QStringLiteral("card"), QStringLiteral("the card's name in the feed (default: from the time)"),
        QStringLiteral("name")});
    parser.addOption({QStringLiteral("photo"), QStringLiteral("the holder's photo (BMP, PNG, JPEG or TIFF)"),
        QStringLiteral("file")});
    parser.addOption({QStringLiteral("demo"), QStringLiteral("start from the fields of a made-up demo card")});
    parser.addOption({QStringLiteral("if-empty"), QStringLiteral("do nothing when the feed already holds something")});
    // The help texts hold Chinese characters and need UTF-8 decoding; the option names are plain
    // ASCII.
    for (const FieldOption &option : kFieldOptions)
        parser.addOption({QLatin1String(option.name), QString::fromUtf8(option.help), QStringLiteral("text")});
    // Prints and exits by itself for --help, an unknown option or a missing value, so the code
    // below sees well-formed options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    QString feed = parser.value(QStringLiteral("feed"));
    // Tests the value, not whether the option was given, so an empty --feed also falls back to the
    // environment.
    if (feed.isEmpty())
        feed = qEnvironmentVariable("TERVIO_CARD_FEED");
    if (feed.isEmpty())
        return Fail(QStringLiteral("no feed folder: give --feed or set TERVIO_CARD_FEED"));
    CardFeedWriter writer(feed);
    // Counts as success, so a start script can run this each time. It comes before the photo is
    // loaded and the fields are gathered, so bad values for those go unnoticed here.
    if (parser.isSet(QStringLiteral("if-empty")) && writer.HoldsCards())
        return 0;

    // The demo fields come first and single options overwrite them: --demo --name X changes the
    // name and keeps the other eight demo values.
    CardTextFields fields = parser.isSet(QStringLiteral("demo")) ? CardFeedWriter::DemoFields() : CardTextFields {};
    // isSet lets an option with an empty text overwrite a demo value too.
    for (const FieldOption &option : kFieldOptions)
        if (parser.isSet(QLatin1String(option.name)))
            fields[option.field] = parser.value(QLatin1String(option.name));
    // A reference, so the change lands in fields: 女 becomes "2". Any other text goes to Write as
    // typed.
    QString &sex = fields[CardTextField::Sex];
    if (sex == QStringLiteral("男"))
        sex = QStringLiteral("1");
    else if (sex == QStringLiteral("女"))
        sex = QStringLiteral("2");

    // A loaded photo may have any colour depth here; Write brings its own copy to 24 bits.
    imagekit::Picture photo;
    if (parser.isSet(QStringLiteral("photo"))) {
        if (!photo.Load(parser.value(QStringLiteral("photo"))))
            return Fail(QStringLiteral("cannot read the photo %1").arg(parser.value(QStringLiteral("photo"))));
    } else {
        photo = CardFeedWriter::MakeStandInPhoto();
    }
    // An empty --card is passed on and refused by IsValidCardName; it does not fall back to a name
    // from the time.
    const QString card = parser.isSet(QStringLiteral("card")) ? parser.value(QStringLiteral("card"))
                                                              : CardFeedWriter::DefaultCardName();
    QString error;
    // Write sets error on each path that returns false, so the message is never left blank by a
    // forgotten case.
    if (!writer.Write(card, fields, photo, &error))
        return Fail(error);
    return 0;
}
