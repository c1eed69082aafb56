<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Parameter_Monitor</name>
    <message><source>Parameter Monitor</source><translation>参数监控</translation></message>
    <message><source>Fault History</source><translation>故障历史</translation></message>
</context>
</TS>
