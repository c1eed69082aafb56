<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ParameterEditor</name>
    <message><source>Parameter Editor</source><translation>参数编辑器</translation></message>
    <message><source>Read-only</source><translation>只读</translation></message>
    <message><source>Set When Servo OFF</source><translation>Servo On时无法设定</translation></message>
    <message><source>Valid Afert Re-power on</source><translation>必须重开机才有效</translation></message>
    <message><source>Volatile Parameter</source><translation>断电不记忆</translation></message>
    <message><source>Hex data,modified by bit</source><translation>十六进制参数，按位修改</translation></message>
    <message><source>Note: Double-click the Value can be call out the Parameter Setting Helper</source><translation>提示：双击参数值可以弹出参数详细信息及参数更改功能</translation></message>
    <message><source>&amp;Open...</source><translation>&amp;打开...</translation></message>
    <message><source>Open an existing file</source><translation>打开已保存的文件</translation></message>
    <message><source>&amp;Save</source><translation>&amp;保存</translation></message>
    <message><source>Save the document to disk</source><translation>保存参数</translation></message>
    <message><source>&amp;Read Parameters</source><translation>&amp;读参数</translation></message>
    <message><source>Read Parameters</source><translation>读参数</translation></message>
    <message><source>&amp;Write Parameters</source><translation>&amp;写参数</translation></message>
    <message><source>Write Parameters</source><translation>写参数</translation></message>
    <message><source>Print</source><translation>打印</translation></message>
    <message><source>PrintPreview</source><translation>打印</translation></message>
    <message><source>edit parameter</source><translation>参数编辑</translation></message>
    <message><source>-HZ270</source><translation>-HZ270系列伺服参数</translation></message>
    <message><source>+HZ270</source><translation>+HZ270系列伺服参数</translation></message>
    <message><source>  -Pn-0XX Basic parameters</source><translation>  -Pn-0XX 基本参数组</translation></message>
    <message><source>  -Pn-1XX Basic control parameters</source><translation>  -Pn-1XX 基本控制参数组</translation></message>
    <message><source>  -Pn-2XX DI/DO parameters</source><translation>  -Pn-2XX 输入输出参数组</translation></message>
    <message><source>  -Pn-3XX Position Control parameters</source><translation>  -Pn-3XX 位置控制参数组</translation></message>
    <message><source>  -Pn-4XX Speed control parameters</source><translation>  -Pn-4XX 速度控制参数组</translation></message>
    <message><source>  -Pn-5XX Torque control parameters</source><translation>  -Pn-5XX 转矩控制参数组</translation></message>
    <message><source>  -Pn-6XX Gain class parameters</source><translation>  -Pn-6XX 增益调整参数组</translation></message>
    <message><source>  -Pn-7XX Full closed loop function parameters</source><translation>  -Pn-7XX 全闭环参数组</translation></message>
    <message><source>  -Pn-8XX Failure and protection parameters</source><translation>  -Pn-8XX 故障及保护参数组</translation></message>
    <message><source>  -Pn-9XX Communication parameters</source><translation>  -Pn-9XX 通讯参数组</translation></message>
    <message><source>  -Pn-AXX Multi-segment displacement group parameters</source><translation>  -Pn-AXX 多段位置参数组</translation></message>
    <message><source>  -Pn-BXX Multi-segment speed group parameters</source><translation>  -Pn-BXX 多段速度及转矩参数组</translation></message>
    <message><source>Batch Parameter Modification</source><translation>参数批量修改</translation></message>
    <message><source>Function code</source><translation>功能码</translation></message>
    <message><source>Value</source><translation>参数值</translation></message>
    <message><source>Uint</source><translation>单位</translation></message>
    <message><source>Min</source><translation>最小值</translation></message>
    <message><source>Max</source><translation>最大值</translation></message>
    <message><source>Default</source><translation>出厂值</translation></message>
    <message><source>Description</source><translation>说明</translation></message>
    <message><source>Real</source><translation>实际值</translation></message>
    <message><source>open parameter file</source><translation>打开参数文件</translation></message>
    <message><source>save parameter file</source><translation>保存参数文件</translation></message>
    <message><source>read parameter</source><translation>读参数</translation></message>
    <message><source>write parameter file</source><translation>写参数文件</translation></message>
    <message><source>newRow</source><translation>添加行</translation></message>
    <message><source>deleteRow</source><translation>删除行</translation></message>
    <message><source>selectAll</source><translation>全选</translation></message>
    <message><source>deselectAll</source><translation>取消全选</translation></message>
</context>
<context>
    <name>ParameterTable</name>
    <message><source>Value</source><translation>参数值</translation></message>
    <message><source>Uint</source><translation>单位</translation></message>
    <message><source>Min</source><translation>最小值</translation></message>
    <message><source>Max</source><translation>最大值</translation></message>
    <message><source>Default</source><translation>出厂值</translation></message>
    <message><source>Description</source><translation>说明</translation></message>
    <message><source>Function Code</source><translation>功能码</translation></message>
    <message><source>Read Current Parameter</source><translation>读当前参数</translation></message>
    <message><source>Write Current Parameter</source><translation>写当前参数</translation></message>
    <message><source>Fail to connect to the device via USB!</source><translation>连接设备失败！</translation></message>
</context>
</TS>
