<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- The editor's reads and writes. "Reserved" must read as the Chinese catalogue names its
     reserved parameters, or a page write in Chinese would write them. -->
<context>
    <name>ParameterEditor</name>
    <message><source>Reading...</source><translation>正在读取参数...</translation></message>
    <message><source>Parameters reading completed</source><translation>参数读取完成</translation></message>
    <message><source>Writing...</source><translation>正在写参数...</translation></message>
    <message><source>Parameters writing completed</source><translation>参数写完成</translation></message>
    <message><source>Request Timeout!</source><translation>读取超时！</translation></message>
    <message><source>Write Timeout!</source><translation>写超时！</translation></message>
    <message><source>Reserved</source><translation>保留</translation></message>
    <message><source>Not read: %1</source><translation>未读取：%1</translation></message>
    <message><source>Not written: %1</source><translation>未写入：%1</translation></message>
    <message><source>The drive refused to read %1 (exception %2).</source><translation>驱动器拒绝读取%1（异常码%2）。</translation></message>
    <message><source>The drive refused to write %1 (exception %2).</source><translation>驱动器拒绝写入%1（异常码%2）。</translation></message>
    <message><source>The capture fills the RS-485 line: the request waits for the Scope&apos;s Stop.</source><translation>示波器采集占满了RS-485线路：请求将在示波器停止后发送。</translation></message>
</context>
</TS>
