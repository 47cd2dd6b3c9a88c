<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CBarcodeView</name>
    <message>
        <source>条码识别</source>
        <translation>Barcodes</translation>
    </message>
</context>
<context>
    <name>CIDCardDlg</name>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>民族</source>
        <translation>Ethnic group</translation>
    </message>
    <message>
        <source>出生年</source>
        <translation>Year of birth</translation>
    </message>
    <message>
        <source>出生月</source>
        <translation>Month of birth</translation>
    </message>
    <message>
        <source>出生日</source>
        <translation>Day of birth</translation>
    </message>
    <message>
        <source>住址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>公民身份号码</source>
        <translation>ID number</translation>
    </message>
    <message>
        <source>签发机关</source>
        <translation>Issuing authority</translation>
    </message>
    <message>
        <source>有效期限</source>
        <translation>Valid period</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export picture</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg)</source>
        <translation>JPEG pictures (*.jpg)</translation>
    </message>
    <message>
        <source>照片</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>图片未能导出：%1
%2</source>
        <translation>The picture could not be exported: %1
%2</translation>
    </message>
    <message>
        <source>二代证读卡器</source>
        <translation>ID Card Reader</translation>
    </message>
    <message>
        <source>加载动态库失败</source>
        <translation>The card reader library could not be loaded</translation>
    </message>
</context>
<context>
    <name>CMainTool</name>
    <message>
        <source>主工具栏</source>
        <translation>Main tool bar</translation>
    </message>
    <message>
        <source>打开工作目录</source>
        <translation>Open the work folder</translation>
    </message>
    <message>
        <source>左旋</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>右旋</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>影像采集</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>PDF合成</source>
        <translation>Make a PDF</translation>
    </message>
    <message>
        <source>二代身份证读卡器</source>
        <translation>ID card reader</translation>
    </message>
    <message>
        <source>工作区域切换</source>
        <translation>Switch workspace</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>COCRView</name>
    <message>
        <source>文字识别</source>
        <translation>Text recognition</translation>
    </message>
</context>
<context>
    <name>CPDFDlg</name>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>正在生成 PDF 文档……</source>
        <translation>Creating the PDF document…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在生成 PDF 文档</source>
        <translation>Creating the PDF document</translation>
    </message>
    <message>
        <source>PDF 文档未能写入：%1
请检查该文件夹是否可写、磁盘是否已满。</source>
        <translation>The PDF document could not be written: %1
Check that the folder is writable and the disk is not full.</translation>
    </message>
    <message>
        <source>PDF 文档生成器</source>
        <translation>PDF Composer</translation>
    </message>
</context>
<context>
    <name>CPdfPreview</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>CPicFileInfo</name>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
</context>
<context>
    <name>CSimpleView</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>CTervioApp</name>
    <message>
        <source>您已经运行了本软件！</source>
        <translation>Tervio is already running.</translation>
    </message>
</context>
<context>
    <name>CTervioDlg</name>
    <message>
        <source>Lumo影像扫描仪软件</source>
        <translation>Lumo Document Scanner</translation>
    </message>
    <message>
        <source>窗口菜单</source>
        <translation>Window menu</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>生成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>移除文件</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export picture</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
</context>
</TS>
