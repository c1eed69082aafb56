<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ParameterSettingHelper</name>
    <message><source>Parameter Setting Helper</source><translation>参数设置助手</translation></message>
    <message><source>Parameter Name</source><translation>参数编号</translation></message>
    <message><source>Uint</source><translation>单位</translation></message>
    <message><source>Minimum ~ Maximum</source><translation>最小值 ~ 最大值</translation></message>
    <message><source>Default</source><translation>出厂值</translation></message>
    <message><source>16/32bit</source><translation>16/32位</translation></message>
    <message><source>16bit</source><translation>16位</translation></message>
    <message><source>32bit</source><translation>32位</translation></message>
    <message><source>Read Only</source><translation>只读</translation></message>
    <message><source>Set When Servo OFF</source><translation>Servo On时无法设定</translation></message>
    <message><source>Valid After Re-power on</source><translation>必须重开机才有效</translation></message>
    <message><source>Volatile Parameter</source><translation>断电不记忆</translation></message>
    <message><source>Hex data,modified by bit</source><translation>十六进制参数，按位修改</translation></message>
    <message><source>Value</source><translation>参数值</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Write RAM</source><translation>写RAM</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>Write to Servo</source><translation>发送到伺服</translation></message>
    <message><source>Write EEPROM</source><translation>写EEPROM</translation></message>
    <message><source>Reserved</source><translation>保留</translation></message>
    <message><source>Fail to connect to the device via USB!</source><translation>连接设备失败！</translation></message>
    <message><source>Paramter Value Input Error!</source><translation>输入错误！</translation></message>
    <message><source>Input value execteeds the range!
 
Max:%1</source><translation>输入超过最大、最小值范围

最大值：%1</translation></message>
    <message><source>Input value execteeds the range!
 
Min:%1</source><translation>输入超过最大、最小值范围

最小值：%1</translation></message>
    <message><source>Open Failed</source><translation>打开失败</translation></message>
    <message><source>File does not exist</source><translation>文件不存在</translation></message>
    <message><source>Failed opening parameter XML!</source><translation>打开参数XML文件失败！</translation></message>
</context>
</TS>
