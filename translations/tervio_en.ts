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
    <name>COPtionDlg</name>
    <message>
        <source>保存路径</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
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
    <name>CThumNailPane</name>
    <message>
        <source>缩略图栏</source>
        <translation>Thumbnail bar</translation>
    </message>
</context>
<context>
    <name>CThumbnailView</name>
    <message>
        <source>缩略图</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>无法删除</source>
        <translation>Cannot delete</translation>
    </message>
    <message>
        <source>“%1”未能移到回收站，仍保留在原处。</source>
        <translation>&quot;%1&quot; could not be moved to the trash and is still where it was.</translation>
    </message>
    <message>
        <source>%1 张图片</source>
        <translation>Pictures: %1</translation>
    </message>
    <message>
        <source>，已选中 %1</source>
        <translation>, selected: %1</translation>
    </message>
</context>
<context>
    <name>CVideoCtrlPage</name>
    <message>
        <source>拍摄设置</source>
        <translation>Capture settings</translation>
    </message>
</context>
<context>
    <name>CVideoDialog</name>
    <message>
        <source>视频预览</source>
        <translation>Video preview</translation>
    </message>
    <message>
        <source>图像获取</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>退出全屏模式请按ESC或者双击鼠标</source>
        <translation>Press Esc or double-click to leave full screen</translation>
    </message>
</context>
<context>
    <name>CVideoOptionPage</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
</context>
<context>
    <name>CVideoPropertyPage</name>
    <message>
        <source>视频属性</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>%1自动</source>
        <translation>%1: auto</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>拍照</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>连拍</source>
        <translation>Burst</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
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
        <source>双面拍照</source>
        <translation>Both sides</translation>
    </message>
    <message>
        <source>录像</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>摄像头切换</source>
        <translation>Switch camera</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>框选</source>
        <translation>Select area</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>自动切边</source>
        <translation>Auto crop</translation>
    </message>
    <message>
        <source>自动抓拍</source>
        <translation>Auto capture</translation>
    </message>
    <message>
        <source>去底色</source>
        <translation>Remove background</translation>
    </message>
    <message>
        <source>书本模式</source>
        <translation>Book mode</translation>
    </message>
    <message>
        <source>停止连拍</source>
        <translation>Stop burst</translation>
    </message>
    <message>
        <source>停止录像</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>保存目录</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>拍照保存目录名</source>
        <translation>Photo folder</translation>
    </message>
    <message>
        <source>录像保存目录名</source>
        <translation>Video folder</translation>
    </message>
    <message>
        <source>命名方式</source>
        <translation>Naming</translation>
    </message>
    <message>
        <source>奇数命名方式</source>
        <translation>Odd numbers</translation>
    </message>
    <message>
        <source>偶数命名方式</source>
        <translation>Even numbers</translation>
    </message>
    <message>
        <source>整数命名方式</source>
        <translation>All numbers</translation>
    </message>
    <message>
        <source>日期命名方式</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>图片打开方式</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>系统默认工具</source>
        <translation>Default program</translation>
    </message>
    <message>
        <source>Sorel编辑器</source>
        <translation>Sorel editor</translation>
    </message>
    <message>
        <source>文字识别语言选择</source>
        <translation>OCR language</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>图片格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>图片质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>Color mode</translation>
    </message>
    <message>
        <source>定时拍
照间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>录像大小</source>
        <translation>Video size</translation>
    </message>
    <message>
        <source>录像格式</source>
        <translation>Video format</translation>
    </message>
    <message>
        <source>录像质量</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>色度</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>默认值</source>
        <translation>Defaults</translation>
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
<context>
    <name>OcrLanguageTable</name>
    <message>
        <source>简体中文</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>德文</source>
        <translation>German</translation>
    </message>
    <message>
        <source>俄文</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>西班牙文</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>法文</source>
        <translation>French</translation>
    </message>
    <message>
        <source>日文</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>韩文</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>希腊语</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>芬兰</source>
        <translation>Finnish</translation>
    </message>
</context>
<context>
    <name>OptionRules</name>
    <message>
        <source>%1不能为空。</source>
        <translation>%1 must not be empty.</translation>
    </message>
    <message>
        <source>%1不能是“%2”。</source>
        <translation>%1 cannot be &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1不能包含“/”。</source>
        <translation>%1 cannot contain &quot;/&quot;.</translation>
    </message>
    <message>
        <source>%1不能包含空字符。</source>
        <translation>%1 cannot contain a null character.</translation>
    </message>
    <message>
        <source>%1太长：最多 %2 字节。</source>
        <translation>%1 is too long: at most %2 bytes.</translation>
    </message>
    <message>
        <source>请选择保存目录。</source>
        <translation>Please choose a save folder.</translation>
    </message>
    <message>
        <source>保存目录无法创建：%1</source>
        <translation>The save folder cannot be created: %1</translation>
    </message>
    <message>
        <source>保存目录不可写入：%1</source>
        <translation>The save folder is not writable: %1</translation>
    </message>
    <message>
        <source>“%1”已存在，但不是文件夹。</source>
        <translation>&quot;%1&quot; exists but is not a folder.</translation>
    </message>
</context>
<context>
    <name>VideoOptionLists</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black &amp; white</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>高质量</source>
        <translation>High</translation>
    </message>
    <message>
        <source>清晰</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Normal</translation>
    </message>
</context>
</TS>
