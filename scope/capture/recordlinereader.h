#ifndef RECORDLINEREADER_H
#define RECORDLINEREADER_H

#include <QByteArray>

class QIODevice;

// Reads a channel record file line by line without ever holding more than a bounded line:
// a file of one endless line costs no more memory than a short one. A file with an LF
// anywhere has its lines end at each LF, the CRs around them dropped, so LF, CR LF and the
// CR CR LF or LF CR a second line-end translation leaves all read alike; a file without
// one has its lines end at each CR.
class RecordLineReader
{
public:
    // The longest header and value lines taken, line end not counted. The recorder writes a
    // code and a quantity name, and values of at most a dozen characters.
    static constexpr int HeaderBound = 4096;
    static constexpr int ValueBound = 64;

    enum Result {
        Line,    // `line` holds the next line, without its end
        End,     // nothing is left to read
        TooLong, // the next line runs past the bound; nothing more should be read
    };

    // Looks through `device`, from where it stands, for an LF: the device must allow seeking.
    explicit RecordLineReader(QIODevice *device);

    Result next(int bound, QByteArray &line);

private:
    Result nextUpToLineFeed(int bound, QByteArray &line);
    Result nextUpToReturn(int bound, QByteArray &line);

    QIODevice *device;
    bool lineFeedEnds = false;
};

// The value of a sample line: a decimal number, blanks around it ignored; 0 for a line that
// is no number or no finite one ("inf", "nan", "1e999").
double recordValue(const QByteArray &line);

#endif // RECORDLINEREADER_H
