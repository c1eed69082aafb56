#ifndef RECORDLINEREADER_H
#define RECORDLINEREADER_H

#include <QByteArray>

class QIODevice;

// Reads a channel record file line by line without ever holding more than a bounded line:
// a file of one endless line costs no more memory than a short one. "\r", "\n" and "\r\n"
// all end a line, so files from any system read alike.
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

    explicit RecordLineReader(QIODevice *device);

    Result next(int bound, QByteArray &line);

private:
    QIODevice *device;
};

// The value of a sample line: a decimal number, blanks around it ignored; 0 for a line that
// is no number or no finite one ("inf", "nan", "1e999").
double recordValue(const QByteArray &line);

#endif // RECORDLINEREADER_H
