/*
 * Checks how received bytes are cut into stream frames, replies to awaited requests, stray heads
 * and dropped bytes, and whether the blocks of a stream frame fit a channel configuration.
 * cutReceived removes what it cuts from the array it is given and leaves there what it cannot
 * judge yet, so later reads are appended to that same array before the next cut. Expected and
 * actual pieces are both turned into labelled hex text, which lets a table row state a whole cut
 * as a list of strings and makes a mismatch readable. The bytes left uncut are a result too, with
 * a column of their own in the cutting tables.
 */
#include "frames.h"
#include "receivedbytes.h"
#include "simulatedscopestream.h"

#include <QtTest>

namespace {

const QByteArray ReadOne = readRequest(0x2010, 1);
const QByteArray ReadTwo = readRequest(0x2060, 2);
const QByteArray WriteOne = writeSingleRequest(0x2010, 0x1f40);
// A reply to ReadOne: byte count 02 for its one register, 7 bytes with the CRC. AnswerTwo carries
// byte count 04 for two registers, so it fits ReadTwo and not ReadOne.
const QByteArray AnswerOne = framed("0103021234");
const QByteArray AnswerTwo = framed("0103041234abcd");
const QByteArray Echo = framed("010620101f40");
// Function 0x83 is the read's 0x03 with the top bit set, the Modbus mark of an exception; 02 is
// the exception code.
const QByteArray Refused = framed("018302");

// Only the first of the four channels carries samples, as type 0x10, a 16-bit channel; the other
// three stay empty.
QByteArray streamFrame(const QByteArray &samples)
{
    return SimulatedScopeStream::frame({QByteArray("\x10"), QByteArray(), QByteArray(), QByteArray()},
                                       {samples, QByteArray(), QByteArray(), QByteArray()});
}

const QByteArray Frame = streamFrame(QByteArray::fromHex("00010002000300040005"));
// Sample data that holds what looks like the head of another frame.
const QByteArray FrameHoldingHead = streamFrame(QByteArray::fromHex("0114000c0114000c0103"));
// Holds no 01, so none of its bytes can pass for the start of a stream head or of a reply.
const QByteArray Garbage = QByteArray::fromHex("5aa5c33c0f");

// Pieces as text: "S:" a stream frame, "R<n>:" a reply to awaited request n, "D:" dropped
// bytes ("X<n>:" when they begin with a reply to request n whose CRC fails), "H:" the first
// byte of a stream head where none is expected.
QString text(ReceivedPiece::Kind kind, const QByteArray &bytes, int request)
{
    const QString hex = QString::fromLatin1(bytes.toHex());
    switch (kind) {
    case ReceivedPiece::StreamFrame:
        return QStringLiteral("S:") + hex;
    case ReceivedPiece::Reply:
        return QStringLiteral("R%1:").arg(request) + hex;
    case ReceivedPiece::StrayHead:
        return QStringLiteral("H:") + hex;
    case ReceivedPiece::Dropped:
        break;
    }
    // Only dropped bytes get here. A request index of 0 or more means they looked like the reply
    // to that request, which is kept apart from plain noise.
    return request >= 0 ? QStringLiteral("X%1:").arg(request) + hex : QStringLiteral("D:") + hex;
}

// The -1 matters for D alone: it selects the "D:" label, where an index would give "X<n>:".
QString S(const QByteArray &b) { return text(ReceivedPiece::StreamFrame, b, -1); }
QString R(int n, const QByteArray &b) { return text(ReceivedPiece::Reply, b, n); }
QString D(const QByteArray &b) { return text(ReceivedPiece::Dropped, b, -1); }
QString H(const QByteArray &b) { return text(ReceivedPiece::StrayHead, b, -1); }
QString X(int n, const QByteArray &b) { return text(ReceivedPiece::Dropped, b, n); }

// The pieces of one cut as text, dropped bytes that follow dropped bytes as one.
QStringList texts(const QList<ReceivedPiece> &pieces)
{
    QStringList all;
    for (const ReceivedPiece &piece : pieces) {
        // Only plain drops are joined: 5a and then a5 become "D:5aa5". A drop that names a request
        // starts an entry of its own, and plain drops after it start another, so the "X<n>:" label
        // is never swallowed.
        if (piece.kind == ReceivedPiece::Dropped && piece.request < 0 && !all.isEmpty()
            && all.last().startsWith(QLatin1String("D:")))
            all.last() += QString::fromLatin1(piece.bytes.toHex());
        else
            all.append(text(piece.kind, piece.bytes, piece.request));
    }
    return all;
}

} // namespace

// The rules travel through the test table in a QVariant, which needs the type declared as a
// metatype, outside any namespace.
Q_DECLARE_METATYPE(StreamRules)

class tst_ReceivedBytes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its rows by the _data suffix, so both slots of a pair must be
    // renamed together.
    void wholePiecesAreCutAcrossReads_data();
    void wholePiecesAreCutAcrossReads();
    void frameCutAtEveryOffsetIsJoined();
    void replyCutAtEveryOffsetIsJoinedAndWaitedFor();
    void streamRulesDecideWhatIsAFrame_data();
    void streamRulesDecideWhatIsAFrame();
    void streamFramesWalkUnderTheirConfiguration_data();
    void streamFramesWalkUnderTheirConfiguration();
};

void tst_ReceivedBytes::wholePiecesAreCutAcrossReads_data()
{
    // QFETCH looks a column up by name and type, so these must match the variables fetched in the
    // test exactly.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<QByteArray>>("awaited");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("left");

    const QList<QByteArray> none;
    const QList<QByteArray> readOne{ReadOne};
    // A length of 0x000b is 11, one below the least allowed. With 13 bytes there are more than
    // that length names, so a cutter that accepted it would not simply wait.
    QByteArray lowLength = QByteArray::fromHex("0114000b000000000000000000");
    // A length of 0x1001 is 4097, one above the most allowed. It must be refused at once, or the
    // good frame behind it would be held back waiting for 4097 bytes.
    QByteArray highLength = QByteArray::fromHex("01141001000000");

    QTest::newRow("whole frame") << QList<QByteArray>{Frame} << none << QStringList{S(Frame)} << QByteArray();
    QTest::newRow("two frames in one read")
        << QList<QByteArray>{Frame + FrameHoldingHead} << none << QStringList{S(Frame), S(FrameHoldingHead)} << QByteArray();
    QTest::newRow("01 14 inside sample data") << QList<QByteArray>{FrameHoldingHead} << none
                                             << QStringList{S(FrameHoldingHead)} << QByteArray();
    QTest::newRow("reply before a frame") << QList<QByteArray>{AnswerOne + Frame} << readOne
                                          << QStringList{R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("reply between frames") << QList<QByteArray>{Frame + AnswerOne + Frame} << readOne
                                          << QStringList{S(Frame), R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("reply after a frame") << QList<QByteArray>{Frame, AnswerOne} << readOne
                                         << QStringList{S(Frame), R(0, AnswerOne)} << QByteArray();
    // The first read leaves 01 03 02 carried; the second completes the reply with its other 4
    // bytes and leaves 5 bytes of a frame, which the third completes.
    QTest::newRow("reply cut across reads, frames around it")
        << QList<QByteArray>{Frame + AnswerOne.left(3), AnswerOne.mid(3) + Frame.left(5), Frame.mid(5)} << readOne
        << QStringList{S(Frame), R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("garbage before a frame") << QList<QByteArray>{Garbage + Frame} << none
                                            << QStringList{D(Garbage), S(Frame)} << QByteArray();
    QTest::newRow("garbage before a reply") << QList<QByteArray>{Garbage, AnswerOne} << readOne
                                            << QStringList{D(Garbage), R(0, AnswerOne)} << QByteArray();
    QTest::newRow("L below 12 is no frame") << QList<QByteArray>{lowLength} << none << QStringList{D(lowLength)}
                                            << QByteArray();
    QTest::newRow("L above 4096 is no frame") << QList<QByteArray>{highLength + Frame} << none
                                              << QStringList{D(highLength), S(Frame)} << QByteArray();
    QTest::newRow("a reply nobody awaits is dropped") << QList<QByteArray>{AnswerOne + Frame} << none
                                                      << QStringList{D(AnswerOne), S(Frame)} << QByteArray();
    // The CRC is right, but the byte count is 4 where a read of one register must bring 2.
    QTest::newRow("a reply of another shape is dropped")
        << QList<QByteArray>{AnswerTwo + Frame} << readOne << QStringList{D(AnswerTwo), S(Frame)} << QByteArray();
    // The shape fits request 0 and only the last CRC byte is altered, so the drop names that
    // request instead of counting as noise.
    QTest::newRow("a wrong CRC is dropped")
        << QList<QByteArray>{AnswerOne.left(6) + QByteArray(1, '\x00'), Frame} << readOne
        << QStringList{X(0, AnswerOne.left(6) + QByteArray(1, '\x00')), S(Frame)} << QByteArray();
    QTest::newRow("exception reply") << QList<QByteArray>{Refused} << readOne << QStringList{R(0, Refused)} << QByteArray();
    QTest::newRow("write echo") << QList<QByteArray>{Echo} << QList<QByteArray>{WriteOne} << QStringList{R(0, Echo)}
                                << QByteArray();
    // The number in a reply is the index into the awaited list: the byte count of 4 rules out
    // ReadOne at 0 and fits ReadTwo at 1.
    QTest::newRow("reply to the second awaited request")
        << QList<QByteArray>{AnswerTwo} << QList<QByteArray>{ReadOne, ReadTwo} << QStringList{R(1, AnswerTwo)}
        << QByteArray();
    // Three bytes, 01 14 00, end halfway through the length, so nothing can be decided and they
    // stay carried.
    QTest::newRow("the head of a frame waits") << QList<QByteArray>{Frame.left(3)} << none << QStringList{}
                                               << Frame.left(3);
    QTest::newRow("the head of a reply waits") << QList<QByteArray>{AnswerOne.left(4)} << readOne << QStringList{}
                                               << AnswerOne.left(4);
}

void tst_ReceivedBytes::wholePiecesAreCutAcrossReads()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, awaited);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, left);

    // Lives across all reads, since a piece may begin in one and end in another.
    QByteArray carried;
    QList<ReceivedPiece> seen;
    for (const QByteArray &read : reads) {
        carried += read;
        // A joined drop keeps the request index of its first piece, so the "X0:" label survives
        // when more dropped bytes follow.
        for (const ReceivedPiece &piece : cutReceived(carried, awaited).pieces) {
            // Dropped bytes in a row are one piece, whichever reads brought them.
            if (piece.kind == ReceivedPiece::Dropped && !seen.isEmpty() && seen.last().kind == ReceivedPiece::Dropped)
                seen.last().bytes += piece.bytes;
            else
                seen.append(piece);
        }
    }
    QCOMPARE(texts(seen), pieces);
    QCOMPARE(carried, left);
}

void tst_ReceivedBytes::frameCutAtEveryOffsetIsJoined()
{
    const QByteArray stream = Frame + FrameHoldingHead;
    // Starts at 1 and stops short of the end so that neither part is empty. Whether the split
    // falls in the first frame, between the two or in the second, both cuts together must give
    // exactly two pieces.
    for (int at = 1; at < stream.size(); ++at) {
        QByteArray carried = stream.left(at);
        QList<ReceivedPiece> pieces = cutReceived(carried, {}).pieces;
        carried += stream.mid(at);
        pieces += cutReceived(carried, {}).pieces;
        // Must come before the at() calls: a failed QCOMPARE leaves the test, so they cannot index
        // past the list.
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces.at(0).kind, ReceivedPiece::StreamFrame);
        QCOMPARE(pieces.at(0).bytes, Frame);
        QCOMPARE(pieces.at(1).bytes, FrameHoldingHead);
        QVERIFY(carried.isEmpty());
    }
}

void tst_ReceivedBytes::replyCutAtEveryOffsetIsJoinedAndWaitedFor()
{
    for (int at = 1; at < AnswerTwo.size(); ++at) {
        QByteArray carried = AnswerTwo.left(at);
        const CutResult first = cutReceived(carried, {ReadTwo});
        QVERIFY(first.pieces.isEmpty());
        // Holds from the first byte on: a lone 01 must already be reported as a reply under way,
        // not dropped.
        QVERIFY(first.replyIncomplete);
        carried += AnswerTwo.mid(at);
        const CutResult second = cutReceived(carried, {ReadTwo});
        QCOMPARE(second.pieces.size(), 1);
        QCOMPARE(second.pieces.first().kind, ReceivedPiece::Reply);
        QCOMPARE(second.pieces.first().bytes, AnswerTwo);
        QVERIFY(!second.replyIncomplete);
    }
}

void tst_ReceivedBytes::streamRulesDecideWhatIsAFrame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("awaited");
    QTest::addColumn<StreamRules>("rules");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("left");

    // Fields not set here keep their defaults; a row that needs another one changes the returned
    // copy.
    const auto rules = [](bool expected, int streamOnlyBytes, bool lineUp = false, bool lineEnded = false) {
        StreamRules r;
        r.expected = expected;
        r.streamOnlyBytes = streamOnlyBytes;
        r.lineUp = lineUp;
        r.lineEnded = lineEnded;
        return r;
    };
    const QList<QByteArray> readOne{ReadOne};

    // Seen as a stream head, this request's first four bytes name a length of 0x1000, or 4096, the
    // largest one allowed.
    const QByteArray config = framed("01141000100110021003");
    // 0x94 is the configuration's function 0x14 with the exception bit set.
    const QByteArray refusal = framed("019406");
    // A head with an allowed length of 4096. Were a stream expected, the cutter would have reason
    // to wait for the rest and hold back the reply behind it; with none expected, 01 is cut as a
    // stray head and 14 10 00 dropped.
    const QByteArray head = QByteArray::fromHex("01141000");
    QTest::newRow("no stream expected: a head is cut from its next byte, the reply behind it found")
        << head + AnswerOne << readOne << rules(false, 0) << QStringList{H(head.left(1)), D(head.mid(1)), R(0, AnswerOne)}
        << QByteArray();
    QTest::newRow("no stream expected: a whole frame is no frame either")
        << Frame << QList<QByteArray>{} << rules(false, 0) << QStringList{H(Frame.left(1)), D(Frame.mid(1))} << QByteArray();
    QTest::newRow("a configuration is awaited for its exception reply")
        << refusal << QList<QByteArray>{config} << rules(true, 0) << QStringList{R(0, refusal)} << QByteArray();
    // Both copies are identical and only their place differs: the first begins at offset 0, within
    // the 7 stream-only bytes, the second at offset 7, just past them.
    QTest::newRow("bytes read before the request was written cannot begin its reply")
        << AnswerOne + AnswerOne << readOne << rules(true, AnswerOne.size()) << QStringList{D(AnswerOne), R(0, AnswerOne)}
        << QByteArray();
    // The limit binds replies only, so a frame at offset 0 is still taken although 3 bytes are
    // stream-only.
    QTest::newRow("a stream frame may begin there")
        << Frame + AnswerOne << readOne << rules(true, 3) << QStringList{S(Frame), R(0, AnswerOne)} << QByteArray();
    // Without a CRC a frame that lost a byte walks as well as a whole one; what follows tells.
    QTest::newRow("no CRC: the next frame's head follows")
        << Frame + Frame.left(2) << readOne << rules(true, 0, true) << QStringList{S(Frame)} << Frame.left(2);
    QTest::newRow("no CRC: a reply follows")
        << Frame + AnswerOne << readOne << rules(true, 0, true) << QStringList{S(Frame), R(0, AnswerOne)} << QByteArray();
    // The same bytes as in the next row, which differs only in lineEnded: a frame with nothing
    // behind it is held until silence settles the matter.
    QTest::newRow("no CRC: nothing yet, it waits") << Frame << readOne << rules(true, 0, true) << QStringList{} << Frame;
    QTest::newRow("no CRC: the line fell silent")
        << Frame << readOne << rules(true, 0, true, true) << QStringList{S(Frame)} << QByteArray();
    // Silence does not help here: bytes do follow and they begin nothing, so the frame is dropped
    // along with them.
    QTest::newRow("no CRC: bytes that begin nothing, no frame")
        << Frame + Garbage << readOne << rules(true, 0, true, true) << QStringList{D(Frame + Garbage)} << QByteArray();
    // ...unless the frame ends in its CRC and a frame of the link's may have spoiled them.
    StreamRules spoiledAfter = rules(true, 0, true, true);
    // Same rules as the row before, plus this check. Since the frame passes its own CRC, it is
    // kept and only the garbage is dropped.
    spoiledAfter.showsItselfWhole = [](const QByteArray &frame) { return hasValidCrc(frame); };
    QTest::newRow("CRC not learnt: bytes the link spoiled after a frame that ends in its CRC")
        << Frame + Garbage << readOne << spoiledAfter << QStringList{S(Frame), D(Garbage)} << QByteArray();
}

void tst_ReceivedBytes::streamRulesDecideWhatIsAFrame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, awaited);
    QFETCH(StreamRules, rules);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, left);

    // The cut shortens bytes, a local copy of the row's value, so the remainder can be compared
    // only afterwards.
    QCOMPARE(texts(cutReceived(bytes, awaited, rules).pieces), pieces);
    QCOMPARE(bytes, left);
}

void tst_ReceivedBytes::streamFramesWalkUnderTheirConfiguration_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<bool>("whole");
    // 2 counts the bytes left after the last block, here the CRC; 0 means a partial frame may
    // still fit; -1 means the frame contradicts the configuration.
    QTest::addColumn<int>("trailer");

    const QByteArray wide = SimulatedScopeStream::frame(
        {QByteArray("\x20"), QByteArray("\x10"), QByteArray(), QByteArray()},
        {QByteArray::fromHex("0000000100000002"), QByteArray::fromHex("0003"), QByteArray(), QByteArray()});
    // Leaves out the byte at index 7, inside the first channel's samples, so the second block is
    // looked for one byte off.
    const QByteArray lost = wide.left(7) + wide.mid(8);
    QTest::newRow("16-bit channel, CRC after") << Frame << framed("01141000000000000000") << true << 2;
    QTest::newRow("32- and 16-bit channels") << wide << framed("01142000100000000000") << true << 2;
    // The configuration names type 0x10 for the first channel, while the frame's first block says
    // 0x20.
    QTest::newRow("a type that is not configured") << wide << framed("01141000100000000000") << true << -1;
    QTest::newRow("a lost sample byte shifts the next block") << lost << framed("01142000100000000000") << true << -1;
    QTest::newRow("the start of a frame that may still fit") << wide.left(9) << framed("01142000100000000000") << false << 0;
    // The same 9 bytes as in the row above, but the first block's type already disagrees, so more
    // bytes could not help.
    QTest::newRow("the start of a frame that cannot") << wide.left(9) << framed("01141000100000000000") << false << -1;
    // The length's low byte becomes 0x0c, and 4 + 8 bytes make the 12 it names; the block still
    // announces its 10 sample bytes, which cannot fit behind the head.
    QTest::newRow("blocks past the frame's length") << Frame.left(3) + QByteArray(1, 0x0c) + Frame.mid(4, 8)
                                                  << framed("01141000000000000000") << true << -1;
}

void tst_ReceivedBytes::streamFramesWalkUnderTheirConfiguration()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, configuration);
    QFETCH(bool, whole);
    QFETCH(int, trailer);
    QCOMPARE(streamFrameTrailer(frame, streamChannelTypes(configuration), whole), trailer);
}

// No application object is created, as nothing here needs an event loop. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(tst_ReceivedBytes)
#include "tst_receivedbytes.moc"
