<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CommunicationSetting</name>
    <message><source>Select Device :</source><translation>选择设备 :</translation></message>
    <message><source>Auto Detect</source><translation>自动检测</translation></message>
    <message><source>Port :</source><translation>端口：</translation></message>
    <message><source>BaudRate :</source><translation>波特率：</translation></message>
    <message><source>Start Auto Detect</source><translation>开始自动检测</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Ok</source><translation>确定</translation></message>
</context>
<context>
    <name>SerialPort</name>
    <message><source>Fail to connect to the device via 
Read Modbus Failed!</source><translation>连接伺服失败！
请确认端口号是否正确       
或重新插拔再试</translation></message>
    <message><source>The drive refused the scope configuration (exception %1).</source><translation>驱动器拒绝了示波器配置（异常码%1）。</translation></message>
</context>
<context>
    <name>MainWindow</name>
    <message><source>About...</source><translation>关于...</translation></message>
    <message><source>Calculation</source><translation>计算器</translation></message>
    <message><source>Cascade</source><translation>重叠显示</translation></message>
    <message><source>Communication</source><translation>通讯连接</translation></message>
    <message><source>Data Scope</source><translation>示波器</translation></message>
    <message><source>Do you want to restart application?</source><translation>重启应用？</translation></message>
    <message><source>Edit(E)</source><translation>编辑(E)</translation></message>
    <message><source>Electroic cam</source><translation>电子凸轮</translation></message>
    <message><source>English</source><translation>英文(English)</translation></message>
    <message><source>Exit</source><translation>退出</translation></message>
    <message><source>Exit the application</source><translation>退出</translation></message>
    <message><source>File(F)</source><translation>文件(F)</translation></message>
    <message><source>Gain Tuning</source><translation>增益调整</translation></message>
    <message><source>Help(H)</source><translation>帮助(H)</translation></message>
    <message><source>Language</source><translation>语言选择</translation></message>
    <message><source>MainWindow</source><translation>TarravexServo</translation></message>
    <message><source>Mechanical analysis</source><translation>机械特性分析</translation></message>
    <message><source>Minimize All</source><translation>全部最小化</translation></message>
    <message><source>Monitor</source><translation>状态监控</translation></message>
    <message><source>No calculator program was found.</source><translation>未找到计算器程序。</translation></message>
    <message><source>Off-Line</source><translation>离线</translation></message>
    <message><source>Open Parameter Editor</source><translation>打开参数编辑器</translation></message>
    <message><source>Parameter Editor</source><translation>参数编辑器</translation></message>
    <message><source>Parameter Monitor</source><translation>状态监控</translation></message>
    <message><source>Please close &quot;Scope&quot; window frist</source><translation>请先关闭“示波器”窗口</translation></message>
    <message><source>Please close &quot;Trial Run&quot; window frist</source><translation>请先关闭“试运行”窗口</translation></message>
    <message><source>Print</source><translation>打印</translation></message>
    <message><source>Run</source><translation>运行</translation></message>
    <message><source>Save</source><translation>保存</translation></message>
    <message><source>Scope</source><translation>示波器</translation></message>
    <message><source>Simplified Chinese</source><translation>简体中文（Simplified Chinese）</translation></message>
    <message><source>Simulation</source><translation>仿真</translation></message>
    <message><source>Software Guide</source><translation>使用说明</translation></message>
    <message><source>Status Monitor</source><translation>状态监控</translation></message>
    <message><source>The language has been modified.</source><translation>语言发生了改变。</translation></message>
    <message><source>The software guide (ServoHelp.CHM) was not found beside the program.</source><translation>未在程序目录中找到软件说明文件（ServoHelp.CHM）。</translation></message>
    <message><source>Title Horizontally</source><translation>水平显示</translation></message>
    <message><source>Title Vertically</source><translation>垂直显示</translation></message>
    <message><source>Tools(T)</source><translation>工具(T)</translation></message>
    <message><source>Trial Run</source><translation>试运行</translation></message>
    <message><source>Trial run</source><translation>试运行</translation></message>
    <message><source>View(V)</source><translation>视图(V)</translation></message>
    <message><source>Warnig</source><translation>提示</translation></message>
    <message><source>Window(W)</source><translation>窗口(W)</translation></message>
    <message><source>onOff</source><translation>离线</translation></message>
    <message><source>run</source><translation>运行</translation></message>
</context>
</TS>
