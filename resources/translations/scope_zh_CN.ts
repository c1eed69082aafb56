<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- The "Scope" window. Its title is with the other task window titles; its other
     texts show in English, but for those below. -->
<context>
    <name>Scope</name>
    <message><source>Fail to connect to the device via USB!</source><translation>连接设备失败！</translation></message>
    <message><source>Failed to create the scope record files!</source><translation>创建示波器记录文件失败！</translation></message>
    <message><source>Failed to write the scope record files!</source><translation>写入示波器记录文件失败！</translation></message>
    <message><source>These files are incomplete:</source><translation>以下文件不完整：</translation></message>
    <message><source>Stop the scope before saving!</source><translation>请先停止示波器再保存！</translation></message>
    <message><source>The capture was stopped so that a command stopping the motor could reach the drive: the capture fills the RS-485 line.</source><translation>为使电机停止命令到达驱动器，采集已停止：示波器采集占满了RS-485线路。</translation></message>
    <message><source>A command that stops the motor has not reached the drive yet: the capture&apos;s stream holds the RS-485 line.</source><translation>电机停止命令尚未到达驱动器：示波器采集的数据流占用着RS-485线路。</translation></message>
    <message><source>A command that stops the motor has not reached the drive yet: the drive does not answer over USB.</source><translation>电机停止命令尚未到达驱动器：驱动器未通过USB应答。</translation></message>
</context>
</TS>
