<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ParameterEditor</name>
    <message><source>Save scp file</source><translation>保存Scp文件</translation></message>
    <message><source>open scp file</source><translation>打开Scp文件</translation></message>
    <message><source>Save csv file</source><translation>保存CSV文件</translation></message>
    <message><source>open csv file</source><translation>打开CSV文件</translation></message>
    <message><source>Open file failed!</source><translation>文件打开失败！</translation></message>
    <message><source>Save file failed!</source><translation>保存文件失败！</translation></message>
    <message><source>Save file completed</source><translation>保存完成</translation></message>
    <message><source>transform...</source><translation>预览生成中...</translation></message>
    <message><source>transform</source><translation>预览</translation></message>
    <message><source>Function Code</source><translation>功能码</translation></message>
    <message><source>The file is too large to be a parameter file.</source><translation>文件过大，不是参数文件。</translation></message>
    <message><source>Nothing was loaded.</source><translation>未载入任何内容。</translation></message>
    <message><source>The old file could not be restored either.</source><translation>原文件也未能恢复。</translation></message>
    <message><source>Line %1 is damaged.</source><translation>第%1行已损坏。</translation></message>
    <message><source>Line %1 does not start a parameter group of this program.</source><translation>第%1行不是本程序参数组的起始行。</translation></message>
    <message><source>Line %1 holds a value before the first group.</source><translation>第%1行的参数值位于第一个参数组之前。</translation></message>
    <message><source>Line %1 holds no parameter value.</source><translation>第%1行不是参数值。</translation></message>
    <message><source>Group Pn-%1XX holds %2 values, but the table has %3 parameters: the file was saved with another parameter catalogue.</source><translation>参数组Pn-%1XX有%2个参数值，但表中有%3个参数：该文件是用另一份参数目录保存的。</translation></message>
    <message><source>The file holds no parameters.</source><translation>文件中没有参数。</translation></message>
    <message><source>The file holds no parameter rows.</source><translation>文件中没有参数行。</translation></message>
</context>
</TS>
