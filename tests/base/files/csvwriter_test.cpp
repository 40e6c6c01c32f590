#include <base/files/csvcurvewriter.h>
#include <base/files/csvpresetinfolistwriter.h>

#include <gtest/gtest.h>

#include <QBuffer>

using namespace Lzk;

namespace {

template <typename Writer> QByteArray written(const Writer &writer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.write(&buffer);
    return buffer.data();
}

PresetInfoList::UniversalPresetInfo entry(quint8 idx, bool up, quint8 bank, const QString &name)
{
    PresetInfoList::UniversalPresetInfo info;
    info.idx = {idx, up, bank};
    info.name = name;
    return info;
}

} // namespace

TEST(CsvCurveWriter, twoDecimalsTabsAndLineFeeds)
{
    CsvCurveWriter writer({20.0, 1000.5});
    writer.addCurve("L", {-3.14159, 0.0});
    EXPECT_EQ(written(writer), "f [Hz]\tL\n20.00\t-3.14\n1000.50\t0.00\n");

    CsvCurveWriter twoCurves({12345.678});
    twoCurves.addCurve("A", {1.005});
    twoCurves.addCurve("B", {-0.001});
    EXPECT_EQ(written(twoCurves), "f [Hz]\tA\tB\n12345.68\t1.00\t-0.00\n");
}

TEST(CsvCurveWriter, emptyAxisOrNoCurves)
{
    CsvCurveWriter noRows({});
    noRows.addCurve("A", {});
    EXPECT_EQ(written(noRows), "f [Hz]\tA\n");
    EXPECT_EQ(written(CsvCurveWriter({1.0, 2.0})), "f [Hz]\n1.00\n2.00\n");
}

TEST(CsvCurveWriter, refusesACurveShorterThanTheAxisBeforeWriting)
{
    CsvCurveWriter writer({20.0, 40.0, 80.0});
    writer.addCurve("L", {1.0, 2.0, 3.0});
    writer.addCurve("R", {1.0});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        writer.write(&buffer);
        ADD_FAILURE() << "no error";
    } catch (const CurveTooShortError &e) {
        EXPECT_EQ(e.message(), "Curve \"R\" has 1 values for 3 frequencies");
    }
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST(CsvPresetInfoListWriter, firstComponentWithBankAndIndex)
{
    PresetInfoList list;
    list.addComponentInternal(
        {entry(0, false, 0, "Flat"), entry(10, true, 16, "Club"), entry(254, false, 255, "Last")},
        5);
    list.addComponentInternal({entry(1, false, 0, "Other component")}, 3);
    EXPECT_EQ(written(CsvPresetInfoListWriter(list)),
              "#\tBank\tIndex\tName\n"
              "1\t0x00\t0x00\tFlat\n"
              "2\t0x10\t0x0a\tClub\n"
              "3\t0xff\t0xfe\tLast\n");
}

TEST(CsvPresetInfoListWriter, noComponentOrEmptyComponent)
{
    EXPECT_EQ(written(CsvPresetInfoListWriter(PresetInfoList())),
              "#\tBank\tIndex\tName\nERROR: Exported Preset List invalid!\n");

    PresetInfoList empty;
    empty.addComponentInternal({}, -1);
    EXPECT_EQ(written(CsvPresetInfoListWriter(empty)), "#\tBank\tIndex\tName\n");
}

TEST(PresetInfoList, headerValueTakesTheSmallestUnlessUnset)
{
    struct Case
    {
        std::vector<int> added;
        int expected;
    };
    const Case cases[] = {
        {{}, -1},
        {{5, -1, 3}, 3},
        {{5, 3, -1}, -1},
        {{7, 9}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        PresetInfoList list;
        for (const int value : c.added)
            list.addComponentInternal({}, value);
        EXPECT_EQ(list.headerValue(), c.expected);
    }
}
