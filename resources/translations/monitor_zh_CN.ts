<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Parameter_Monitor</name>
    <message><source>Parameter Monitor</source><translation>参数监控</translation></message>
    <message><source>Fault History</source><translation>故障历史</translation></message>
    <message><source>Waiting for the drive: the values shown are not live.</source><translation>正在等待驱动器：显示的数值不是实时值。</translation></message>
    <message><source>The capture fills the RS-485 line: stop the Scope to move the motor.</source><translation>示波器采集占满了RS-485线路：请先停止示波器再运行电机。</translation></message>
    <message><source>The drive did not confirm the command: the forced inputs have been switched off.</source><translation>驱动器未确认该命令，强制输入已全部关闭。</translation></message>
    <message><source>The stop has not reached the drive yet: the capture&apos;s stream holds the RS-485 line.</source><translation>停止命令尚未到达驱动器：示波器采集的数据流占用着RS-485线路。</translation></message>
    <message><source>The stop has not reached the drive yet: the drive does not answer over USB.</source><translation>停止命令尚未到达驱动器：驱动器未通过USB应答。</translation></message>
</context>
<context>
    <name>Parameter_Status</name>
    <message><source>Status Parameter</source><translation>状态参数</translation></message>
    <message><source>Parameter</source><translation>参数</translation></message>
    <message><source>Description</source><translation>描述</translation></message>
    <message><source>Unit</source><translation>单位</translation></message>
    <message><source>Value</source><translation>值</translation></message>
    <message><source>Open Failed</source><translation>打开失败</translation></message>
    <message><source>File does not exist</source><translation>文件不存在</translation></message>
    <message><source>Failed opening parameter XML!</source><translation>打开参数文件失败</translation></message>
</context>
<context>
    <name>DI_DO_DataStatus</name>
    <message><source>Data Input</source><translation>数字输入</translation></message>
    <message><source>Data Output</source><translation>数字输出</translation></message>
    <message><source>Sequence</source><translation>序号</translation></message>
    <message><source>Symbol</source><translation>符号</translation></message>
    <message><source>Function Description</source><translation>功能描述</translation></message>
    <message><source>Status</source><translation>状态</translation></message>
    <message><source>NO fuction</source><translation>无功能</translation></message>
    <message><source>Open Failed</source><translation>打开失败</translation></message>
    <message><source>File does not exist</source><translation>文件不存在</translation></message>
</context>
<context>
    <name>Alarm_Error</name>
    <message><source>Alarm and Fault</source><translation>警告与故障</translation></message>
    <message><source>Alarm Current</source><translation>当前警告</translation></message>
    <message><source>Alarm Name</source><translation>报警名称</translation></message>
    <message><source>Alaem Cause</source><translation>可能原因</translation></message>
    <message><source>Alarm Corrective</source><translation>解决方案</translation></message>
    <message><source>Fault Current</source><translation>当前故障</translation></message>
    <message><source>Fault Name</source><translation>故障名称</translation></message>
    <message><source>Fault Cause</source><translation>可能原因</translation></message>
    <message><source>Fault Corrective</source><translation>解决方案</translation></message>
    <message><source>Fault
Reset</source><translation>故障
复位</translation></message>
    <message><source>Open Failed</source><translation>打开失败</translation></message>
    <message><source>File does not exit</source><translation>文件不存在</translation></message>
    <message><source>Failed opening xmlFile</source><translation>打卡xml文件失败</translation></message>
</context>
<context>
    <name>FaultHistory</name>
    <message><source>Historical Fault</source><translation>历史故障</translation></message>
    <message><source>Code</source><translation>故障码</translation></message>
    <message><source>Name</source><translation>故障名称</translation></message>
    <message><source>Cauese</source><translation>故障原因</translation></message>
    <message><source>Corrective</source><translation>解决方案</translation></message>
    <message><source>Historical Fault </source><translation>历史故障</translation></message>
    <message><source>Last Fault</source><translation>最后一次故障记录</translation></message>
</context>
<context>
    <name>io_control</name>
    <message><source>I/O Control</source><translation>I/O控制</translation></message>
    <message><source>DI control</source><translation>DI控制</translation></message>
    <message><source>DO control</source><translation>DO控制</translation></message>
    <message><source>0:External hardware terminal control</source><translation>0：外部端子控制</translation></message>
    <message><source>1:Auxiliary input control</source><translation>1：辅助输入控制</translation></message>
    <message><source>0:Internal program control</source><translation>0：内部程序控制</translation></message>
    <message><source>1:Auxiliary output control</source><translation>1：辅助输出控制</translation></message>
    <message><source>Open Failed</source><translation>打开失败</translation></message>
    <message><source>File does not exist</source><translation>文件不存在</translation></message>
    <message><source>Failed opening DIDOFunction XLM!</source><translation>打开DIDO功能XML文件失败</translation></message>
</context>
<context>
    <name>Control_Run</name>
    <message><source>Control and Run</source><translation>控制与运行</translation></message>
    <message><source>Control Method:</source><translation>控制方式</translation></message>
    <message><source>0:Position Mode</source><translation>0：位置模式</translation></message>
    <message><source>1:Speed Mode</source><translation>1：速度模式</translation></message>
    <message><source>2:Torque Mode</source><translation>2：转矩模式</translation></message>
    <message><source>Read</source><translation>读取</translation></message>
    <message><source>Position Mode</source><translation>位置模式</translation></message>
    <message><source>Speed Mode</source><translation>速度模式</translation></message>
    <message><source>Torque Mode</source><translation>转矩模式</translation></message>
    <message><source>Source of position command</source><translation>位置指令来源</translation></message>
    <message><source>0:Pulse command</source><translation>0：脉冲指令</translation></message>
    <message><source>1:Internal number given</source><translation>1：内部数字量给定</translation></message>
    <message><source>2:Internal multi-segment position command</source><translation>2：内部多段位置指令</translation></message>
    <message><source>Pulse command shape</source><translation>脉冲指令形态</translation></message>
    <message><source>0:Pulse+Direction</source><translation>0：脉冲+方向</translation></message>
    <message><source>1:Foward/Reverse pulse</source><translation>1：正转/反转脉冲</translation></message>
    <message><source>2:Orthogonal pulse</source><translation>2：正交脉冲</translation></message>
    <message><source>Pulse command input terminal selection</source><translation>脉冲指令输入端子选择</translation></message>
    <message><source>0:Low speed input terminal</source><translation>0：低速输入端子</translation></message>
    <message><source>1:High speed input terminal</source><translation>1：高速输入端子</translation></message>
    <message><source>External pulse minimum pulse width</source><translation>外部脉冲最小脉冲宽度</translation></message>
    <message><source>Internal position command set value</source><translation>内部位置指令设定值</translation></message>
    <message><source>Electronic gear-numerator1</source><translation>电子齿轮-分子1</translation></message>
    <message><source>Electronic gear-denominator</source><translation>电子齿轮-分母</translation></message>
    <message><source>Source of speed command</source><translation>速度指令来源</translation></message>
    <message><source>0:External analog inout(V_REF)</source><translation>0：外部模拟量输入(V_REF)</translation></message>
    <message><source>1:Internal digtal given</source><translation>1：内部数字给定</translation></message>
    <message><source>2:Internal multi-speed</source><translation>2：内部多段速度</translation></message>
    <message><source>Internal speed command set value</source><translation>内部速度指令设定值</translation></message>
    <message><source>Speed command accelerates time</source><translation>速度指令加速时间</translation></message>
    <message><source>Speed command decelerates time</source><translation>速度指令减速时间</translation></message>
    <message><source>Maximum speed limit</source><translation>最大速度限制</translation></message>
    <message><source>Source of torque command</source><translation>转矩指令来源</translation></message>
    <message><source>0:External analog input(T_REF)</source><translation>0：外部模拟量输入(T_REF)</translation></message>
    <message><source>1:Internal digital given</source><translation>1：内部数字量给定</translation></message>
    <message><source>2:Internal multi-torque</source><translation>2：内部多段转矩</translation></message>
    <message><source>Internal torque command set value</source><translation>内部转矩指令设定值</translation></message>
    <message><source>Torque mode speed limit source</source><translation>转矩模式速度限制来源</translation></message>
    <message><source>0:Internal positive and negative speed limit</source><translation>0：内部正负速度限制</translation></message>
    <message><source>1:Analog input V_REF for control</source><translation>1：模拟量输入V_REF进行速度限制</translation></message>
    <message><source>2:Select the first or second speed limit input with DI function</source><translation>2：通过DI功能选择第1或第2速度限制输入</translation></message>
    <message><source>Torque control forward speed limit value</source><translation>转矩控制正向速度限制值</translation></message>
    <message><source>Torque control reverse speed limit value</source><translation>转矩控制反向速度限制值</translation></message>
    <message><source>4:No filtering</source><translation>4:无滤波</translation></message>
    <message><source>Failed to enable the servo 
Please select a DI to Enabled Servo</source><translation>使能伺服失败
请选择一个DI功能为伺服使能</translation></message>
</context>
</TS>
