/*
 * Loads the compiled Simplified Chinese catalogue from the program's resources and asks it for the
 * texts in a fixed table, under the context of the class that shows them. The loading happens
 * once, before the first row; after that the rows only read the shared translator, so their order
 * does not matter. Table entries become test rows, and a row passes when the catalogue gives
 * exactly the expected Chinese or, for a text that is meant to stay as written, gives nothing or
 * the text itself. The check runs one way: a catalogue entry that has no row in the table goes
 * unnoticed.
 */
#include "resources.h"

#include <QTranslator>
#include <QtTest>

namespace {

// The program's texts and their Simplified Chinese, by the context of the class that shows
// them. A null translation means the text shows in English (or as written) in both languages.
struct Text {
    // Half of the lookup key. The same source can stand under several contexts and needs an entry
    // in each: "Scope" is listed for both MainWindow and Scope, and a translation found under one
    // does not serve the other. A class that is renamed in the program looks up its texts under
    // the new name, so its rows and the catalogue have to follow.
    const char *context;
    // The other half of the key, matched exactly: spelling, case, spaces and line breaks all
    // count. "Trial Run" and "Trial run" are two keys, and so are "Uint", which gives 单位, and
    // "Uint: ", which gives 个位：. Changing a text here without changing it in the program and the
    // catalogue makes the row look up something else. Some sources are Chinese themselves, so the
    // bytes have to be read as UTF-8.
    const char *source;
    // Compared in full, with its line breaks, its runs of spaces and its %1 and %2 markers,
    // because the test fills in no arguments. An empty literal would be treated like a null one,
    // since the test asks only whether the decoded string is empty.
    const char *translation;
};

// The array's length follows from its rows, so adding a text means adding one line, and its place
// among the others has no effect on the result. A text that the program gains needs a row here as
// well as an entry in the catalogue, or nothing in this test covers it. The literals must reach
// the program as UTF-8, since that is how they are decoded later; saving the file in another
// encoding would make the Chinese rows fail.
const Text Texts[] = {
    // The port dialog; its title, device entry and rates stay as written.
    {"CommunicationSetting", "Select Device :", "选择设备 :"},
    {"CommunicationSetting", "Auto Detect", "自动检测"},
    {"CommunicationSetting", "Port :", "端口："},
    {"CommunicationSetting", "BaudRate :", "波特率："},
    {"CommunicationSetting", "Start Auto Detect", "开始自动检测"},
    {"CommunicationSetting", "Cancel", "取消"},
    {"CommunicationSetting", "Ok", "确定"},
    {"CommunicationSetting", "Tarravex_Soft Setting", nullptr},
    {"CommunicationSetting", "HZ270", nullptr},
    {"CommunicationSetting", "USB", nullptr},
    {"CommunicationSetting", "9600(485)", nullptr},
    {"CommunicationSetting", "19200(485)", nullptr},
    {"CommunicationSetting", "38400(485)", nullptr},
    {"CommunicationSetting", "57600(485)", nullptr},
    {"CommunicationSetting", "115200(485)", nullptr},

    // The link's connection-failure notice and its refusal of a scope configuration.
    {"SerialPort", "Fail to connect to the device via \nRead Modbus Failed!",
     "连接伺服失败！\n请确认端口号是否正确       \n或重新插拔再试"},
    {"SerialPort", "The drive refused the scope configuration (exception %1).", "驱动器拒绝了示波器配置（异常码%1）。"},

    // The main window: form, restart prompt, task window titles, close refusals.
    {"MainWindow", "About...", "关于..."},
    {"MainWindow", "Calculation", "计算器"},
    {"MainWindow", "Cascade", "重叠显示"},
    {"MainWindow", "Communication", "通讯连接"},
    {"MainWindow", "Data Scope", "示波器"},
    {"MainWindow", "Do you want to restart application?", "重启应用？"},
    {"MainWindow", "Edit(E)", "编辑(E)"},
    {"MainWindow", "Electroic cam", "电子凸轮"},
    {"MainWindow", "English", "英文(English)"},
    {"MainWindow", "Exit", "退出"},
    {"MainWindow", "Exit the application", "退出"},
    {"MainWindow", "File(F)", "文件(F)"},
    {"MainWindow", "Gain Tuning", "增益调整"},
    {"MainWindow", "Help(H)", "帮助(H)"},
    {"MainWindow", "Language", "语言选择"},
    {"MainWindow", "MainWindow", "TarravexServo"},
    {"MainWindow", "Mechanical analysis", "机械特性分析"},
    {"MainWindow", "No calculator program was found.", "未找到计算器程序。"},
    {"MainWindow", "Minimize All", "全部最小化"},
    {"MainWindow", "Monitor", "状态监控"},
    {"MainWindow", "Off-Line", "离线"},
    {"MainWindow", "Open Parameter Editor", "打开参数编辑器"},
    {"MainWindow", "Parameter Editor", "参数编辑器"},
    {"MainWindow", "Parameter Monitor", "状态监控"},
    {"MainWindow", "Please close \"Scope\" window frist", "请先关闭“示波器”窗口"},
    {"MainWindow", "Please close \"Trial Run\" window frist", "请先关闭“试运行”窗口"},
    {"MainWindow", "Print", "打印"},
    {"MainWindow", "Run", "运行"},
    {"MainWindow", "Save", "保存"},
    {"MainWindow", "Scope", "示波器"},
    {"MainWindow", "Simplified Chinese", "简体中文（Simplified Chinese）"},
    {"MainWindow", "Simulation", "仿真"},
    {"MainWindow", "Software Guide", "使用说明"},
    {"MainWindow", "Status Monitor", "状态监控"},
    {"MainWindow", "The language has been modified.", "语言发生了改变。"},
    {"MainWindow", "The software guide (ServoHelp.CHM) was not found beside the program.",
     "未在程序目录中找到软件说明文件（ServoHelp.CHM）。"},
    {"MainWindow", "Title Horizontally", "水平显示"},
    {"MainWindow", "Title Vertically", "垂直显示"},
    {"MainWindow", "Tools(T)", "工具(T)"},
    {"MainWindow", "Trial Run", "试运行"},
    {"MainWindow", "Trial run", "试运行"},
    {"MainWindow", "View(V)", "视图(V)"},
    {"MainWindow", "Warnig", "提示"},
    {"MainWindow", "Window(W)", "窗口(W)"},
    {"MainWindow", "onOff", "离线"},
    {"MainWindow", "run", "运行"},
    {"MainWindow", "toolBar", nullptr},
    {"MainWindow", "在线", nullptr},
    {"MainWindow", "离线", nullptr},
    {"MainWindow", "Velmoric V1.0.3", nullptr},

    // Each task window's title, the same as the main window's.
    {"Parameter_Monitor", "Monitor", "状态监控"},
    {"Scope", "Scope", "示波器"},
    {"Scope", "Fail to connect to the device via USB!", "连接设备失败！"},
    {"Scope", "Failed to create the scope record files!", "创建示波器记录文件失败！"},
    {"Scope", "Failed to write the scope record files!", "写入示波器记录文件失败！"},
    {"Scope", "Change Backgrond Color", nullptr},
    {"Scope", "When display all data in sceen,", nullptr},
    {"Scope", "These files were not copied:", nullptr},
    {"Scope", "These files are incomplete:", "以下文件不完整："},
    {"Scope", "Stop the scope before opening a file!", nullptr},
    {"Scope", "Stop the scope before saving!", "请先停止示波器再保存！"},
    {"ChannelConfig", "Data:", nullptr},
    {"TrialRun", "Trial Run", "试运行"},
    {"TrialRun", "初始参数回写失败！", nullptr},
    {"TrialRun", "失败", nullptr},
    {"TrialRun", "Paramter Value Input Error!", "输入错误！"},
    {"TrialRun", "Input value execteeds the range!\n \nMax:%1", "输入超过最大、最小值范围\n\n最大值：%1"},
    {"TrialRun", "Input value execteeds the range!\n \nMin:%1", "输入超过最大、最小值范围\n\n最小值：%1"},
    {"TrialRun", "Some parameters could not be restored: %1", "部分参数未能恢复：%1"},
    {"TrialRun", "The drive did not confirm the command: the servo has been switched off.", "驱动器未确认该命令，伺服已关闭。"},
    // A command that moves the motor while the capture fills the line.
    {"TrialRun", "The capture fills the RS-485 line: stop the Scope to move the motor.", "示波器采集占满了RS-485线路：请先停止示波器再运行电机。"},
    {"Scope", "The capture was stopped so that a command stopping the motor could reach the drive: the capture fills the RS-485 line.",
     "为使电机停止命令到达驱动器，采集已停止：示波器采集占满了RS-485线路。"},
    {"GainTuning", "Waiting for the drive to take the write…", "正在等待驱动器接受写入…"},
    {"GainTuning", "Waiting for the drive: the values shown are not live.", "正在等待驱动器：显示的数值不是实时值。"},
    {"Parameter_Monitor", "Waiting for the drive: the values shown are not live.", "正在等待驱动器：显示的数值不是实时值。"},
    {"Scope", "A command that stops the motor has not reached the drive yet: the capture's stream holds the RS-485 line.",
     "电机停止命令尚未到达驱动器：示波器采集的数据流占用着RS-485线路。"},
    {"TrialRun", "The stop has not reached the drive yet: the drive does not answer over USB. Switch the drive off if the motor must stop now.",
     "停止命令尚未到达驱动器：驱动器未通过USB应答。如需立即停止电机，请关闭驱动器。"},
    {"TrialRun", "Waiting for the drive: the position shown is not live.", "正在等待驱动器：显示的位置不是实时值。"},
    {"TrialRun", "Fail to connect to the device via USB!", "连接设备失败！"},
    {"TrialRun", "The servo was switched off when the link was lost. To move, press JOG RUN, then Servo ON, then Position RUN.",
     "通讯中断时伺服已关闭。如需运行，请依次按 JOG RUN、Servo ON、Position RUN。"},
    {"TrialRun", "Servo ON", nullptr},
    {"GainTuning", "Gain Tuning", "增益调整"},
    {"GainTuning", "The drive refused to write %1 (exception %2).", "驱动器拒绝写入%1（异常码%2）。"},

    // The parameter editor: window, legend, tool bars, group list, batch window.
    {"ParameterEditor", "Parameter Editor", "参数编辑器"},
    {"ParameterEditor", "Read-only", "只读"},
    {"ParameterEditor", "Set When Servo OFF", "Servo On时无法设定"},
    {"ParameterEditor", "Valid Afert Re-power on", "必须重开机才有效"},
    {"ParameterEditor", "Volatile Parameter", "断电不记忆"},
    {"ParameterEditor", "Hex data,modified by bit", "十六进制参数，按位修改"},
    {"ParameterEditor", "Note: Double-click the Value can be call out the Parameter Setting Helper",
     "提示：双击参数值可以弹出参数详细信息及参数更改功能"},
    {"ParameterEditor", "&Open...", "&打开..."},
    {"ParameterEditor", "Open an existing file", "打开已保存的文件"},
    {"ParameterEditor", "&Save", "&保存"},
    {"ParameterEditor", "Save the document to disk", "保存参数"},
    {"ParameterEditor", "&Read Parameters", "&读参数"},
    {"ParameterEditor", "Read Parameters", "读参数"},
    {"ParameterEditor", "&Write Parameters", "&写参数"},
    {"ParameterEditor", "Write Parameters", "写参数"},
    {"ParameterEditor", "Print", "打印"},
    {"ParameterEditor", "PrintPreview", "打印"},
    {"ParameterEditor", "createPDF...", nullptr},
    {"ParameterEditor", "Create PDF", nullptr},
    {"ParameterEditor", "edit parameter", "参数编辑"},
    {"ParameterEditor", "-HZ270", "-HZ270系列伺服参数"},
    {"ParameterEditor", "+HZ270", "+HZ270系列伺服参数"},
    {"ParameterEditor", "  -Pn-0XX Basic parameters", "  -Pn-0XX 基本参数组"},
    {"ParameterEditor", "  -Pn-1XX Basic control parameters", "  -Pn-1XX 基本控制参数组"},
    {"ParameterEditor", "  -Pn-2XX DI/DO parameters", "  -Pn-2XX 输入输出参数组"},
    {"ParameterEditor", "  -Pn-3XX Position Control parameters", "  -Pn-3XX 位置控制参数组"},
    {"ParameterEditor", "  -Pn-4XX Speed control parameters", "  -Pn-4XX 速度控制参数组"},
    {"ParameterEditor", "  -Pn-5XX Torque control parameters", "  -Pn-5XX 转矩控制参数组"},
    {"ParameterEditor", "  -Pn-6XX Gain class parameters", "  -Pn-6XX 增益调整参数组"},
    {"ParameterEditor", "  -Pn-7XX Full closed loop function parameters", "  -Pn-7XX 全闭环参数组"},
    {"ParameterEditor", "  -Pn-8XX Failure and protection parameters", "  -Pn-8XX 故障及保护参数组"},
    {"ParameterEditor", "  -Pn-9XX Communication parameters", "  -Pn-9XX 通讯参数组"},
    {"ParameterEditor", "  -Pn-AXX Multi-segment displacement group parameters", "  -Pn-AXX 多段位置参数组"},
    {"ParameterEditor", "  -Pn-BXX Multi-segment speed group parameters", "  -Pn-BXX 多段速度及转矩参数组"},
    {"ParameterEditor", "Batch Parameter Modification", "参数批量修改"},
    {"ParameterEditor", "Function code", "功能码"},
    {"ParameterEditor", "Value", "参数值"},
    {"ParameterEditor", "Uint", "单位"},
    {"ParameterEditor", "Min", "最小值"},
    {"ParameterEditor", "Max", "最大值"},
    {"ParameterEditor", "Default", "出厂值"},
    {"ParameterEditor", "Description", "说明"},
    {"ParameterEditor", "Real", "实际值"},
    {"ParameterEditor", "open parameter file", "打开参数文件"},
    {"ParameterEditor", "save parameter file", "保存参数文件"},
    {"ParameterEditor", "read parameter", "读参数"},
    {"ParameterEditor", "write parameter file", "写参数文件"},
    {"ParameterEditor", "newRow", "添加行"},
    {"ParameterEditor", "deleteRow", "删除行"},
    {"ParameterEditor", "selectAll", "全选"},
    {"ParameterEditor", "deselectAll", "取消全选"},
    {"ParameterEditor", "Pn-000", nullptr},
    {"ParameterEditor", "default", nullptr},
    {"ParameterEditor", "F", nullptr},

    // The parameter editor's request cycle.
    {"ParameterEditor", "Reading...", "正在读取参数..."},
    {"ParameterEditor", "Parameters reading completed", "参数读取完成"},
    {"ParameterEditor", "Writing...", "正在写参数..."},
    {"ParameterEditor", "Parameters writing completed", "参数写完成"},
    {"ParameterEditor", "Request Timeout!", "读取超时！"},
    {"ParameterEditor", "Write Timeout!", "写超时！"},
    {"ParameterEditor", "The capture fills the RS-485 line: the request waits for the Scope's Stop.",
     "示波器采集占满了RS-485线路：请求将在示波器停止后发送。"},
    {"ParameterEditor", "Reserved", "保留"},

    // The parameter editor's files and report.
    {"ParameterEditor", "Save scp file", "保存Scp文件"},
    {"ParameterEditor", "open scp file", "打开Scp文件"},
    {"ParameterEditor", "Save csv file", "保存CSV文件"},
    {"ParameterEditor", "open csv file", "打开CSV文件"},
    {"ParameterEditor", "Open file failed!", "文件打开失败！"},
    {"ParameterEditor", "Save file failed!", "保存文件失败！"},
    {"ParameterEditor", "The old file could not be restored either.", "原文件也未能恢复。"},
    {"ParameterEditor", "Save file completed", "保存完成"},
    {"ParameterEditor", "transform...", "预览生成中..."},
    {"ParameterEditor", "transform", "预览"},
    {"ParameterEditor", "Function Code", "功能码"},
    {"ParameterEditor", "Create Parameter PDF", nullptr},
    {"ParameterEditor", "Finish create Parameter PDF ", nullptr},
    {"ParameterEditor", "<font size = \"9\" color = \"#000000\">HZ270 Servo Parameter</font>", nullptr},

    // A group table.
    {"ParameterTable", "Value", "参数值"},
    {"ParameterTable", "Uint", "单位"},
    {"ParameterTable", "Min", "最小值"},
    {"ParameterTable", "Max", "最大值"},
    {"ParameterTable", "Default", "出厂值"},
    {"ParameterTable", "Description", "说明"},
    {"ParameterTable", "Fail to connect to the device via USB!", "连接设备失败！"},

    // The setting dialog and its digit pages.
    {"ParameterSettingHelper", "OK", "确定"},
    {"ParameterSettingHelper", "Write RAM", "写RAM"},
    {"ParameterSettingHelper", "Cancel", "取消"},
    {"ParameterSettingHelper", "Write to Servo", "发送到伺服"},
    {"ParameterSettingHelper", "Write EEPROM", "写EEPROM"},
    {"ParameterSettingHelper", "Reserved", "保留"},
    {"ParameterSettingHelper", "Fail to connect to the device via USB!", "连接设备失败！"},
    {"ParameterSettingHelper", "Paramter Value Input Error!", "输入错误！"},
    {"ParameterSettingHelper", "Input value execteeds the range!\n \nMax:%1", "输入超过最大、最小值范围\n\n最大值：%1"},
    {"ParameterSettingHelper", "Input value execteeds the range!\n \nMin:%1", "输入超过最大、最小值范围\n\n最小值：%1"},
    {"ParameterSettingHelper", "Uint: ", "个位："},
    {"ParameterSettingHelper", "Ten: ", "十位："},
    {"ParameterSettingHelper", "Hundreds: ", "百位："},
    {"ParameterSettingHelper", "Thousands: ", "千位："},
    {"ParameterSettingHelper", "Normal monitoring parameters", "个位+十位：常态监控参数"},

    // The trace widget: English in both languages (its zoom prompts are not translated at all).
    {"Plotter", "Revocation", nullptr},
    {"Plotter", "Recover", nullptr},
    {"Plotter", "Fast Fourier Transform", nullptr},
    {"Plotter", "Failed to calculate the FFT \nPlease Turn on the X-Axis measurement", nullptr},
    {"Plotter", "Save  Wave Image", nullptr},
    {"Plotter", "Succeed Save Wave Image ", nullptr},
    {"Plotter", "Failed to save wave image!", nullptr},
};

} // namespace

// The translator is a member and not a local, so the catalogue is loaded once and serves all the
// rows, which run as separate calls on this one object.
class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test recognises this name and runs it once before the other slots. When it fails, the
    // test functions are skipped, so the rows are not run against a translator that holds nothing.
    void initTestCase();
    // Paired with the next slot by the "_data" suffix; renaming one without the other leaves the
    // test without its rows.
    void programCatalogueTranslatesInTheShowingContext_data();
    void programCatalogueTranslatesInTheShowingContext();

private:
    // It is not installed on the application. The test questions it directly, so the answers come
    // from this catalogue alone and not from another translator or from the fallback that tr()
    // makes to the source text.
    QTranslator catalogue;
};

void tst_Translations::initTestCase()
{
    // Has to come before the load: a path that starts with ":/" is searched among the registered
    // resources, not on disk.
    initResources();
    // load() reports a missing or unreadable catalogue only through its return value. Ignoring it
    // would be misleading, because an empty translator answers every lookup with a null string:
    // the rows that expect a translation would fail, while those with a null translation would
    // pass.
    QVERIFY(catalogue.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
}

// Gives every text a row of its own, so a failure names the text concerned and the remaining texts
// are still checked.
void tst_Translations::programCatalogueTranslatesInTheShowingContext_data()
{
    // Context and source stay byte arrays because translate() takes them as char pointers, and the
    // bytes then reach the lookup unchanged. The translation is a QString, the type that
    // translate() returns, so the two can be compared directly.
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("translation");
    // Walks the array by reference and needs no count. The literals it points to live as long as
    // the program, so nothing has to be kept alive between here and the test.
    for (const Text &text : Texts) {
        // The name is built from context and source, which together tell the rows apart. A line
        // break is written as a backslash and an n, so the name stays on one line in the test log.
        // The source is passed as an argument and not as the format, so a "%1" in it is printed as
        // it stands. The temporary array lives until the end of the statement, long enough for
        // addRow to format the name. A null translation becomes a null QString here, which is what
        // the test later recognises as "shown as written".
        QTest::addRow("%s: %s", text.context, QByteArray(text.source).replace('\n', "\\n").constData())
            << QByteArray(text.context) << QByteArray(text.source) << QString::fromUtf8(text.translation);
    }
}

void tst_Translations::programCatalogueTranslatesInTheShowingContext()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, translation);
    // No disambiguation and no number are given, so the lookup rests on context and source alone
    // and no plural form is chosen. A text that is not found comes back as a null string, not as
    // the source.
    const QString shown = catalogue.translate(context.constData(), source.constData());
    // Texts shown as written may be handled in the catalogue in two ways, and both pass: for "USB"
    // the answer can be empty, because there is no translation, or "USB" again. Anything else
    // fails and is printed. The source is decoded as UTF-8 before the comparison, so 在线 matches
    // itself. In the other branch a missing translation needs no check of its own: the empty
    // answer differs from the expected Chinese and fails the comparison.
    if (translation.isEmpty())
        QVERIFY2(shown.isEmpty() || shown == QString::fromUtf8(source), qPrintable(shown));
    else
        QCOMPARE(shown, translation);
}

// A core application without a GUI is enough, since QTranslator belongs to Qt Core and no widget
// is created; the test can therefore run where there is no display.
QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
