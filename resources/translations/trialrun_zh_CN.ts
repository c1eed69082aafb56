<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- The "Trial Run" window. Its title is with the other task window titles; its other
     texts show in English, and its write-back failure box as written; the box that names
     refused restores, the one that says the opening reads failed, those of a command
     the drive did not confirm, and the one that says how a move goes again after a
     loss, are translated, as are those of a command that moves the motor while the
     capture fills the RS-485 line. -->
<context>
    <name>TrialRun</name>
    <message><source>Paramter Value Input Error!</source><translation>输入错误！</translation></message>
    <message><source>Input value execteeds the range!
 
Max:%1</source><translation>输入超过最大、最小值范围

最大值：%1</translation></message>
    <message><source>Input value execteeds the range!
 
Min:%1</source><translation>输入超过最大、最小值范围

最小值：%1</translation></message>
    <message><source>Some parameters could not be restored: %1</source><translation>部分参数未能恢复：%1</translation></message>
    <message><source>The drive&apos;s settings could not be read, so the trial run cannot start.</source><translation>无法读取驱动器的参数，试运行无法开始。</translation></message>
    <message><source>The drive did not confirm the command: the servo has been switched off.</source><translation>驱动器未确认该命令，伺服已关闭。</translation></message>
    <message><source>Fail to connect to the device via USB!</source><translation>连接设备失败！</translation></message>
    <message><source>The servo was switched off when the link was lost. To move, press JOG RUN, then Servo ON, then Position RUN.</source><translation>通讯中断时伺服已关闭。如需运行，请依次按 JOG RUN、Servo ON、Position RUN。</translation></message>
    <message><source>The capture fills the RS-485 line: stop the Scope to move the motor.</source><translation>示波器采集占满了RS-485线路：请先停止示波器再运行电机。</translation></message>
    <message><source>The stop has not reached the drive yet: the capture&apos;s stream holds the RS-485 line. Switch the drive off if the motor must stop now.</source><translation>停止命令尚未到达驱动器：示波器采集的数据流占用着RS-485线路。如需立即停止电机，请关闭驱动器。</translation></message>
    <message><source>The stop has not reached the drive yet: the drive does not answer over USB. Switch the drive off if the motor must stop now.</source><translation>停止命令尚未到达驱动器：驱动器未通过USB应答。如需立即停止电机，请关闭驱动器。</translation></message>
    <message><source>Waiting for the drive: the position shown is not live.</source><translation>正在等待驱动器：显示的位置不是实时值。</translation></message>
</context>
</TS>
