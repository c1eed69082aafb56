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
</TS>
