<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Parameter_Monitor</name>
    <message><source>Parameter Monitor</source><translation>参数监控</translation></message>
    <message><source>Fault History</source><translation>故障历史</translation></message>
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
</TS>
