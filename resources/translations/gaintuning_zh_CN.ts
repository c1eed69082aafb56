<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- The "Gain Tuning" window. Its title is with the other task window titles; the notice
     that names a write the drive refused reads as the parameter editor's; a write the link
     gave up is told beside it. -->
<context>
    <name>GainTuning</name>
    <message><source>The drive refused to write %1 (exception %2).</source><translation>驱动器拒绝写入%1（异常码%2）。</translation></message>
    <message><source>The drive did not answer the write of %1.</source><translation>驱动器未应答%1的写入。</translation></message>
    <message><source>Waiting for the drive to take the write…</source><translation>正在等待驱动器接受写入…</translation></message>
    <message><source>Waiting for the drive: the values shown are not live.</source><translation>正在等待驱动器：显示的数值不是实时值。</translation></message>
</context>
</TS>
