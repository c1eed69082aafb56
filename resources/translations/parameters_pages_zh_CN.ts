<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ParameterSettingHelper</name>
    <message><source>Uint: </source><translation>个位：</translation></message>
    <message><source>Ten: </source><translation>十位：</translation></message>
    <message><source>Hundreds: </source><translation>百位：</translation></message>
    <message><source>Thousands: </source><translation>千位：</translation></message>
    <message><source>Normal monitoring parameters</source><translation>个位+十位：常态监控参数</translation></message>
</context>
</TS>
