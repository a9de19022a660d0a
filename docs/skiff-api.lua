---@meta
-- The host's script surface, generated from the registered types by
-- skiff-luadefs; do not edit. Add this file to your editor's Lua library
-- path for completion and checks.

---@class Vector2
---@field x number
---@field y number
---@field magnitude number
---@field normalized Vector2
---@operator add(Vector2): Vector2
---@operator sub(Vector2): Vector2
---@operator mul(number): Vector2
---@operator div(number): Vector2
---@operator unm: Vector2
---@overload fun(x: number, y: number): Vector2
Vector2 = {}

---@class Vector3
---@field x number
---@field y number
---@field z number
---@field magnitude number
---@field normalized Vector3
---@operator add(Vector3): Vector3
---@operator sub(Vector3): Vector3
---@operator mul(number): Vector3
---@operator div(number): Vector3
---@operator unm: Vector3
---@overload fun(x: number, y: number, z?: number): Vector3
Vector3 = {}
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Dot(a, b) end
---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Cross(a, b) end
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Distance(a, b) end
---@param a Vector3
---@param b Vector3
---@param t number
---@return Vector3
function Vector3.Lerp(a, b, t) end

---@class Vector4
---@field x number
---@field y number
---@field z number
---@field w number
---@overload fun(x: number, y: number, z: number, w: number): Vector4
Vector4 = {}

---@class Color
---@field r number
---@field g number
---@field b number
---@field a number
---@overload fun(r: number, g: number, b: number, a?: number): Color
Color = {}

---@class Rect
---@field x number
---@field y number
---@field width number
---@field height number
---@overload fun(x: number, y: number, width: number, height: number): Rect
Rect = {}

---@class Quaternion
---@field x number
---@field y number
---@field z number
---@field w number
---@operator mul(Quaternion): Quaternion
---@overload fun(x: number, y: number, z: number, w: number): Quaternion
Quaternion = {}
---@param x number
---@param y number
---@param z number
---@return Quaternion
function Quaternion.Euler(x, y, z) end

---@class RectOffset
---@field left integer
---@field right integer
---@field top integer
---@field bottom integer
---@overload fun(left: integer, right: integer, top: integer, bottom: integer): RectOffset
RectOffset = {}

---A cell of a path-finding grid.
---@class Position
---@field X integer
---@field Y integer
---@overload fun(X: integer, Y: integer): Position
Position = {}

---What a destroyed object equals.
---@type Object
null = nil
---Whether a value is nil or a destroyed object.
---@param value any
---@return boolean
function IsNull(value) end
---Runs `fn` as a coroutine that may wait; returns the coroutine.
---@param fn function
---@return thread
function StartCoroutine(fn, ...) end
---Inside a coroutine: resumes it after `seconds` of game time.
---@param seconds number
function WaitForSeconds(seconds) end
---Inside a coroutine: resumes it after the next fixed step.
function WaitForFixedUpdate() end
---Inside a coroutine: resumes it at the end of the frame.
function WaitForEndOfFrame() end
---Inside a coroutine: resumes it next frame.
function Yield() end
---Drops the pending wait of a coroutine, so it never resumes.
---@param co thread
function StopCoroutine(co) end
---Writes an error line to the host's console.
---@param message string
function ReportError(message) end

---Plays the armature's animations one after another, starting over after the last.
---@class AnimationSequence : Behaviour
---@field configs {name: string, times: integer}[] The animations to play, each with its number of rounds.
---@field index integer The entry playing now. (read-only)
AnimationSequence = {}

---Starts again from the first entry.
function AnimationSequence:Replay() end

---Fixed constants, values read at start and the paths and addresses built from them.
---@class AppConst
---@field BundleMode boolean Assets come from bundles. (read-only)
---@field CheckVersion boolean The start-up checks for updates. (read-only)
---@field TimerInterval integer Seconds between timer ticks. (read-only)
---@field GameFrameRate integer The frame rate the game asks for. (read-only)
---@field FontName string The font bundle's file name. (read-only)
---@field VerionName string The version file's name. (read-only)
---@field XVersionName string The extra version file's name. (read-only)
---@field OS string The platform folder name of the bundles.
---@field AppVersion string The application version.
---@field AppID string The package identifier.
---@field AppChannel string The distribution channel.
---@field ConfigURI string Where the server configuration is read from.
---@field AppBuild integer The build number.
---@field IsVerify boolean The build under store review.
---@field IsLogger boolean Info logging on.
---@field IsDebug boolean Debug features on.
---@field IsShowSplash boolean The splash view shows at start.
---@field IsMultiLanguage boolean Localisation on.
---@field CachePath string The downloaded files' folder for this version. (read-only)
---@field DataPath string The game data folder. (read-only)
---@field AssetsPath string The shipped bundles' folder. (read-only)
---@field SettingPath string The shipped settings file. (read-only)
---@field ABZipPath string The shipped bundle package. (read-only)
---@field ConfigPath string The server configuration file's address. (read-only)
---@field AssetBundleURI string Where updated bundles are downloaded from. (read-only)
---@field DataURI string Where updated data is downloaded from. (read-only)
---@field Is32Bit boolean A 32-bit build. (read-only)
AppConst = {}

---The hub of the shell: the managers on the main object and the start-up notifications.
---@class AppFacade
---@field Instance AppFacade The single facade. (read-only)
---@field MainObject SceneObject The main object, which carries the managers. (read-only)
AppFacade = {}

---Keeps the main object and starts the start-up sequence (AppFacade.Instance:Startup(go)).
---@param self AppFacade
---@param main SceneObject
---@overload fun(main: SceneObject)
function AppFacade.Startup(self, main) end

---The running application: its folders, identity and life cycle.
---@class Application
---@field persistentDataPath string Writable, private folder kept across runs. (read-only)
---@field streamingAssetsPath string Read-only files shipped with the application; may be a URL. (read-only)
---@field dataPath string The application's data folder. (read-only)
---@field identifier string The package identifier. (read-only)
---@field platform string The platform name ("desktop" here). (read-only)
---@field targetFrameRate integer Frames per second asked for; -1: the platform's default.
---@field isPaused boolean Whether the application is paused. (read-only)
Application = {}

---Pauses or resumes; behaviours hear it at the next frame's start.
---@param paused boolean
function Application.Pause(paused) end

---Behaviours get OnQuit; the frame loop ends after this frame.
function Application.Quit() end

---The armature of a skeletal animation: its animations and which one plays.
---@class Armature : Behaviour
---@field animationName string The animation the object is configured to show.
---@field defaultAnimation string Played by Play() when nothing was played yet; empty: the first listed.
---@field LOOP_COMPLETE string Event type of each finished round. (read-only)
---@field COMPLETE string Event type of the end of a finite play. (read-only)
---@field animationNames string[] The names of its animations. (read-only)
---@field isPlaying boolean Whether an animation plays. (read-only)
---@field lastAnimationName string The last animation played; empty before the first. (read-only)
---@field currentTime number Seconds into the current play, rounds included. (read-only)
Armature = {}

---Adds an animation (duration in seconds per round, play count; 0: endless), or updates the one of that name.
---@param name string
---@overload fun(name: string, duration: number)
---@overload fun(name: string, duration: number, playTimes: integer)
function Armature:SetAnimation(name) end

---Plays an animation from its start a number of rounds (0: endless; negative: its stored count); without arguments the current one. False for an unknown name.
---@return boolean
---@overload fun(name: string, times: integer): boolean
function Armature:Play() end

---Stops playing.
function Armature:Stop() end

---Calls listener(type, animationName) for each event of the type; returns an id for RemoveEventListener.
---@param type string
---@param listener fun(a1: string, a2: string)
---@return integer
function Armature:AddEventListener(type, listener) end

---Removes a listener by its id.
---@param id integer
function Armature:RemoveEventListener(id) end

---Whether a listener hears events of the type.
---@param type string
---@return boolean
function Armature:HasEventListener(type) end

---A bundle file: an archive of assets loaded by name.
---@class AssetBundle : Object
---@field bundleName string The name the bundle gives itself. (read-only)
---@field path string The file it was opened from. (read-only)
---@field isLoaded boolean False once the bundle was unloaded. (read-only)
AssetBundle = {}

---Loads (once) the asset of that name as a type (class table or type name); nil when there is none.
---@param name string
---@param type table
---@return Object
---@overload fun(name: string, type: string): Object
function AssetBundle:LoadAsset(name, type) end

---The asset, then its sub-assets in their stored order.
---@param name string
---@return Object[]
function AssetBundle:LoadAssetWithSubAssets(name) end

---Names of the main assets, in stored order.
---@return string[]
function AssetBundle:GetAllAssetNames() end

---Whether the bundle holds an asset by any name LoadAsset accepts.
---@param name string
---@return boolean
function AssetBundle:Contains(name) end

---Closes the bundle; with true the assets loaded from it are destroyed too.
---@param unloadAllLoadedObjects boolean
function AssetBundle:Unload(unloadAllLoadedObjects) end

---The bundles open now, in load order.
---@return AssetBundle[]
function AssetBundle.AllLoaded() end

---The open bundle of that name, or nil.
---@param bundleName string
---@return AssetBundle
function AssetBundle.FindLoaded(bundleName) end

---Frees one asset's memory; false when nothing was freed.
---@param asset Object
---@return boolean
function AssetBundle.UnloadAsset(asset) end

---Destroys the kept assets nothing uses any more; returns how many went.
---@return integer
function AssetBundle.UnloadUnusedAssets() end

---The dependency manifest of a set of bundles.
---@class AssetBundleManifest : Object
AssetBundleManifest = {}

---Every bundle name, in stored order.
---@return string[]
function AssetBundleManifest:GetAllAssetBundles() end

---The bundles a bundle names itself, in stored order.
---@param bundle string
---@return string[]
function AssetBundleManifest:GetDirectDependencies(bundle) end

---Everything a bundle needs, directly or not, in load order.
---@param bundle string
---@return string[]
function AssetBundleManifest:GetAllDependencies(bundle) end

---Maps asset paths to bundles, opens bundles with their dependencies and loads assets from them.
---@class AssetManager : Manager
---@field assetFlags string[] The bundles read from the cache folder, sorted. (read-only)
---@field manifest AssetBundleManifest The dependency manifest read by Initialize, or nil. (read-only)
AssetManager = {}

---From now on the bundle is read from the cache folder instead of the shipped one.
---@param name string
function AssetManager:AddAssetFlag(name) end

---Whether the bundle is read from the cache folder.
---@param name string
---@return boolean
function AssetManager:HasAssetFlag(name) end

---The bundle holding an asset path; nil when none.
---@param path string
---@return string?
function AssetManager:GetAssetBundleName(path) end

---The file a bundle is read from.
---@param abname string
---@return string
function AssetManager:GetAssetBundlePath(abname) end

---Opens a bundle with its dependencies, or takes one more reference to it.
---@param abname string
---@return AssetBundle
function AssetManager:LoadAssetBundle(abname) end

---Gives back one reference; at zero the bundle closes and releases its dependencies.
---@param abname string
function AssetManager:UnloadAssetBundle(abname) end

---The open bundle without counting; opens it when closed.
---@param abname string
---@return AssetBundle
function AssetManager:GetAssetBundle(abname) end

---Closes every open bundle; with true the assets loaded from them are destroyed too.
---@param dispose boolean
function AssetManager:UnloadAllAssetBundle(dispose) end

---The reference count of an open bundle; 0 when closed.
---@param abname string
---@return integer
function AssetManager:ReferenceOf(abname) end

---Whether the bundle is open.
---@param abname string
---@return boolean
function AssetManager:IsOpen(abname) end

---The asset at a path (".prefab" paths as prefabs), of a type (class table) when given; or the asset of that name in a bundle. Nil when missing.
---@param path string
---@return Object
---@overload fun(path: string, type: table): Object
---@overload fun(abname: string, name: string, type: table): Object
function AssetManager:LoadAsset(path) end

---The sprite at a path, or nil.
---@param path string
---@return Sprite
function AssetManager:LoadSprite(path) end

---The texture at a path, or nil.
---@param path string
---@return Texture
function AssetManager:LoadTexture(path) end

---The text asset at a path, or nil.
---@param path string
---@return TextAsset
function AssetManager:LoadText(path) end

---The material at a path, or nil.
---@param path string
---@return Material
function AssetManager:LoadMaterial(path) end

---The audio clip at a path, or nil.
---@param path string
---@return AudioClip
function AssetManager:LoadAudioClip(path) end

---The asset at a path and its sub-assets in stored order; nil when nothing loads.
---@param path string
---@return Object[]?
function AssetManager:LoadAll(path) end

---The sprites among the asset at a path and its sub-assets.
---@param path string
---@return Sprite[]
function AssetManager:LoadSprites(path) end

---Loads through a temporary reference: a bundle not open before is closed again.
---@param path string
---@return Object
function AssetManager:LoadUncachedAsset(path) end

---The asset at a path as a type (class table).
---@param path string
---@param type table
---@return Object
function AssetManager:LoadAssetOfType(path, type) end

---The asset of that name in a bundle, as a type (class table).
---@param abname string
---@param name string
---@param type table
---@return Object
function AssetManager:LoadAssetFromBundle(abname, name, type) end

---Frees the memory of one asset (never of a scene object).
---@param asset Object
function AssetManager:UnloadAsset(asset) end

---Frees every loaded asset nothing uses any more.
function AssetManager:UnloadUnusedAssets() end

---Encoded audio as shipped.
---@class AudioClip : Object
---@field length number Length in seconds. (read-only)
AudioClip = {}

---Where the sources are heard from.
---@class AudioListener : Behaviour
---@field volume number Scales every source, 0 to 1.
AudioListener = {}

---Music, music sets, one-shot and looping sounds, with the music and sound switches.
---@class AudioManager : Manager
---@field CLICK_SOUND string Asset path of the button-click sound. (read-only)
---@field MUSIC_SET string Preference key of the music switch. (read-only)
---@field SOUND_SET string Preference key of the sound switch. (read-only)
---@field MEnable boolean The music switch, kept in Prefs.
---@field SEnable boolean The sound switch, kept in Prefs.
AudioManager = {}

---Plays one clip as the music set.
---@param path string
function AudioManager:PlayMusic(path) end

---Plays clip paths separated by | one after another.
---@param set string
function AudioManager:PlayMusicSet(set) end

---Pauses the music; playing a set again starts it over.
function AudioManager:PauseMusic() end

---Stops the music.
function AudioManager:StopMusic() end

---Plays the set before the current one again.
function AudioManager:BackMusic() end

---Plays a clip once at a volume from 0 to 1.
---@param path string
---@param volume number
function AudioManager:PlaySound(path, volume) end

---Loops a clip under a key.
---@param key string
---@param path string
function AudioManager:PlayLoopSound(key, path) end

---Stops the looping sound of a key.
---@param key string
function AudioManager:StopLoopSound(key) end

---Plays an audio clip.
---@class AudioSource : Behaviour
---@field clip AudioClip The clip Play starts.
---@field volume number 0 to 1.
---@field pitch number Playback speed, 0.01 to 3.
---@field loop boolean Starts over at the clip's end.
---@field mute boolean Plays silently.
---@field isPlaying boolean Playing and not paused. (read-only)
---@field time number Seconds into the clip. (read-only)
AudioSource = {}

---Starts the clip from its start.
function AudioSource:Play() end

---Holds the clip where it is.
function AudioSource:Pause() end

---Goes on after Pause.
function AudioSource:UnPause() end

---Stops the clip.
function AudioSource:Stop() end

---Base of components that rewrite a graphic's mesh before it is drawn.
---@class BaseMeshEffect : Behaviour
BaseMeshEffect = {}

---A component that shows one data object.
---@class BaseView : Behaviour
BaseView = {}

---Shows the current data.
function BaseView:CommitData() end

---Commits the data now when it was invalidated.
function BaseView:Validate() end

---Marks the data as changed; commits at once after the start.
function BaseView:Invalidate() end

---The component of the type (class table or type name) at the "a/b" path below this view, or nil.
---@param subnode string
---@param type table
---@return Component
---@overload fun(subnode: string, type: string): Component
function BaseView:FindChild(subnode, type) end

---A component with the frame hooks and an enabled switch.
---@class Behaviour : Component
---@field enabled boolean Whether the behaviour runs its frame hooks.
---@field isActiveAndEnabled boolean Enabled, its object active in the hierarchy, and not destroyed. (read-only)
Behaviour = {}

---An axis-aligned box collider.
---@class BoxCollider2D : Collider2D
---@field size Vector2 The box's width and height in local units.
BoxCollider2D = {}

---A control that reports taps.
---@class Button : Selectable
---@field onClick ButtonClickedEvent Raised by a tap while interactable. (read-only)
Button = {}

---A button's click: listeners take no arguments.
---@class ButtonClickedEvent : Object
---@field listenerCount integer The subscriptions. (read-only)
ButtonClickedEvent = {}

---Calls the function on every event from now on (once per call).
---@param call fun()
function ButtonClickedEvent:AddListener(call) end

---Removes the latest subscription of the function.
---@param call fun()
function ButtonClickedEvent:RemoveListener(call) end

---Removes every subscription.
function ButtonClickedEvent:RemoveAllListeners() end

---Calls every listener with the arguments.
function ButtonClickedEvent:Invoke() end

---A message body: integers little-endian, floats big-endian, strings with a 16-bit byte count.
---@class ByteBuffer : Object
ByteBuffer = {}

---A buffer to write a message into.
---@return ByteBuffer
---@overload fun(bytes: string): ByteBuffer
function ByteBuffer.New() end

---Writes one byte.
---@param v integer
function ByteBuffer:WriteByte(v) end

---Writes a 16-bit unsigned integer.
---@param v integer
function ByteBuffer:WriteShort(v) end

---Writes a 32-bit integer.
---@param v integer
function ByteBuffer:WriteInt(v) end

---Writes a 64-bit integer.
---@param v integer
function ByteBuffer:WriteLong(v) end

---Writes a single-precision float.
---@param v number
function ByteBuffer:WriteFloat(v) end

---Writes a double-precision float.
---@param v number
function ByteBuffer:WriteDouble(v) end

---Writes a byte count, then the text.
---@param v string
function ByteBuffer:WriteString(v) end

---Writes raw bytes.
---@param bytes string
function ByteBuffer:WriteBytes(bytes) end

---Writes raw bytes.
---@param bytes string
function ByteBuffer:WriteBuffer(bytes) end

---Reads one byte.
---@return integer
function ByteBuffer:ReadByte() end

---Reads a 16-bit unsigned integer.
---@return integer
function ByteBuffer:ReadShort() end

---Reads a 32-bit integer.
---@return integer
function ByteBuffer:ReadInt() end

---Reads a 64-bit integer.
---@return integer
function ByteBuffer:ReadLong() end

---Reads a single-precision float.
---@return number
function ByteBuffer:ReadFloat() end

---Reads a double-precision float.
---@return number
function ByteBuffer:ReadDouble() end

---Reads a byte count, then the text.
---@return string
function ByteBuffer:ReadString() end

---Reads every remaining byte.
---@return string
function ByteBuffer:ReadBytes() end

---Reads every remaining byte.
---@return string
function ByteBuffer:ReadBuffer() end

---A copy of every byte written.
---@return string
function ByteBuffer:ToBytes() end

---Flushes the writer.
function ByteBuffer:Flush() end

---Drops the bytes; the buffer is not used again.
function ByteBuffer:Close() end

---A scene camera; screen coordinates are pixels from the bottom-left corner.
---@class Camera : Behaviour
---@field orthographic boolean Orthographic (true) or perspective projection.
---@field orthographicSize number Half the world height an orthographic camera shows.
---@field fieldOfView number Vertical field of view in degrees, for perspective cameras.
---@field nearClipPlane number Distance of the near clipping plane.
---@field farClipPlane number Distance of the far clipping plane.
---@field depth number Drawing order among cameras.
---@field backgroundColor Color The colour the view is cleared to.
---@field main Camera The first enabled camera tagged "MainCamera", or nil. (read-only)
---@field aspect number Screen width over height. (read-only)
Camera = {}

---A screen point (z: distance from the camera) in world space.
---@param screen Vector3
---@return Vector3
function Camera:ScreenToWorldPoint(screen) end

---A world point in screen pixels (z: distance from the camera).
---@param world Vector3
---@return Vector3
function Camera:WorldToScreenPoint(world) end

---The root of a piece of UI.
---@class Canvas : Behaviour
---@field renderMode integer How the canvas is placed (a RenderMode value).
---@field sortingOrder integer Drawing order among canvases.
---@field overrideSorting boolean A nested canvas draws at its own sortingOrder.
---@field worldCamera Camera The camera it is placed before or seen through; nil: the main one.
---@field planeDistance number Distance in front of the camera in ScreenSpaceCamera mode.
---@field scaleFactor number Canvas units to screen units.
---@field rectTransform RectTransform Its object's rect transform. (read-only)
---@field isRootCanvas boolean No enabled canvas above it. (read-only)
---@field rootCanvas Canvas The topmost enabled canvas at or above this one. (read-only)
---@field renderOrder integer The order its graphics draw at. (read-only)
Canvas = {}

---Fades and gates a whole subtree.
---@class CanvasGroup : Behaviour
---@field alpha number Opacity of the subtree, 0 to 1.
---@field interactable boolean Whether the subtree takes input.
---@field blocksRaycasts boolean Whether the subtree's graphics are hit by raycasts.
---@field ignoreParentGroups boolean Groups above this one are not applied.
CanvasGroup = {}

---The product of the group alphas at and above a transform.
---@param transform Transform
---@return number
function CanvasGroup.EffectiveAlpha(transform) end

---Sets the scale factor of the root canvas on its object.
---@class CanvasScaler : Behaviour
---@field uiScaleMode integer A ScaleMode value.
---@field referenceResolution Vector2 The resolution the UI is designed for.
---@field screenMatchMode integer A ScreenMatchMode value.
---@field matchWidthOrHeight number 0 keeps the reference width, 1 the reference height.
---@field scaleFactor number The scale used by ConstantPixelSize.
---@field scale number The scale for the current screen size. (read-only)
CanvasScaler = {}

---Pushes the scale into the canvas on this object now.
function CanvasScaler:Apply() end

---A world-space walker with a sprite-sheet body and a shadow.
---@class CharacterAnimation : Behaviour
---@field anim UISpriteRenderAnimation The body.
---@field shadow SpriteRenderer The shadow; it takes the body's alpha.
---@field character CharacterData The sprite sheet.
---@field status integer The facing (CharacterAnimation.Status).
---@field onFinish fun() Called when a move ends.
---@field Position Vector3 Where the walker stands.
---@field IsMoving boolean A move is under way. (read-only)
---@field Direction integer The facing as a number; writing turns the walker.
CharacterAnimation = {}

---Takes a sheet and shows its Down strip.
---@param data CharacterData
function CharacterAnimation:InitData(data) end

---The facing for a direction.
---@param dir Vector3
---@return integer
function CharacterAnimation:CalculateStatus(dir) end

---Turns the walker.
---@param val integer
function CharacterAnimation:SetStatus(val) end

---Walks straight to a point, in units per second.
---@param target Vector3
---@param speed number
function CharacterAnimation:MoveTo(target, speed) end

---Ends the move without onFinish.
function CharacterAnimation:Stop() end

---Alpha of body and shadow.
---@param val number
function CharacterAnimation:SetAlpha(val) end

---Blinks for 0.6 s.
function CharacterAnimation:Fade() end

---@enum CharacterAnimation.Status
CharacterAnimation.Status = {
  Down = 0,
  Left = 1,
  Right = 2,
  Up = 3,
  None = 4,
}

---A character's sprite sheet, one strip of frames per facing.
---@class CharacterData : Component
---@field hCount integer Frames per facing (columns).
---@field vCount integer Facings (rows).
---@field sprites Sprite[] vCount x hCount sprites, facing by facing.
CharacterData = {}

---The frame strip of a facing; empty when the sheet has none.
---@param dir integer
---@return Sprite[]
function CharacterData:GetSprites(dir) end

---Makes a walker trail behind a leader.
---@class CharacterFollower : Behaviour
---@field leader CharacterAnimation The walker to follow.
---@field distance number How far behind the leader to stand.
---@field speed number Walking speed, units per second.
CharacterFollower = {}

---A 2D shape of a scene object; trigger colliders report overlaps.
---@class Collider2D : Behaviour
---@field isTrigger boolean Reports enter and exit of overlapping colliders.
---@field offset Vector2 The shape's centre from the transform.
---@field bounds Rect The shape's world-space axis-aligned bounds. (read-only)
Collider2D = {}

---A part of a scene object; owned by it.
---@class Component : Object
---@field gameObject SceneObject The scene object this component is part of. (read-only)
---@field transform Transform The transform of its scene object. (read-only)
---@field tag string The tag of its scene object. (read-only)
Component = {}

---Whether its scene object has this tag.
---@param tag string
---@return boolean
function Component:CompareTag(tag) end

---The first component of the type (class table or type name) on its scene object, or nil.
---@param type table
---@return Component
---@overload fun(type: string): Component
function Component:GetComponent(type) end

---Every component of the type on its scene object.
---@param type table
---@return Component[]
function Component:GetComponents(type) end

---The first component of the type on its scene object or their descendants, depth first.
---@param type table
---@return Component
---@overload fun(type: table, includeInactive: boolean): Component
function Component:GetComponentInChildren(type) end

---Every component of the type on its scene object and their descendants, depth first.
---@param type table
---@return Component[]
---@overload fun(type: table, includeInactive: boolean): Component[]
function Component:GetComponentsInChildren(type) end

---The first component of the type on its scene object or their ancestors.
---@param type table
---@return Component
function Component:GetComponentInParent(type) end

---The key/value pairs of the server's configuration.
---@class Config
Config = {}

---Replaces every pair with those of the text (lines of key "#" value).
---@param data string
function Config.Set(data) end

---The value of the key; the default ("") when there is none.
---@param key string
---@return string
---@overload fun(key: string, def: string): string
function Config.Get(key) end

---Keeps the view of the virtual camera on its object inside a collider's bounds.
---@class Confiner2D : Behaviour
---@field boundingShape2D Collider2D The collider whose world bounds hold the view.
Confiner2D = {}

---The view centre moved so that a view of half extents half stays inside the bounds.
---@param centre Vector2
---@param half Vector2
---@return Vector2
function Confiner2D:Confine(centre, half) end

---Sizes its rect to what its content asks for.
---@class ContentSizeFitter : Behaviour
---@field horizontalFit integer A FitMode value for the width.
---@field verticalFit integer A FitMode value for the height.
ContentSizeFitter = {}

---Fits again at the next frame.
function ContentSizeFitter:SetDirty() end

---@enum ContentType
ContentType = {
  Standard = 0,
  IntegerNumber = 1,
  DecimalNumber = 2,
  Alphanumeric = 3,
  Name = 4,
  EmailAddress = 5,
  Password = 6,
}

---Forwards drags on its UI element to script functions, with the point in the parent's space.
---@class DragListener : Behaviour
---@field onBeginDrag function Called when a drag starts: onBeginDrag(go, eventData).
---@field onDrag function Called on every drag movement: onDrag(go, eventData, localPoint).
---@field onEndDrag function Called when the drag ends: onEndDrag(go, eventData).
---@field onDrop function Called when a drag ends over it: onDrop(go, eventData).
DragListener = {}

---Reports the start of a drag, as the event system does.
---@param eventData PointerEventData
function DragListener:OnBeginDrag(eventData) end

---Reports a drag movement, as the event system does.
---@param eventData PointerEventData
function DragListener:OnDrag(eventData) end

---Reports the end of a drag, as the event system does.
---@param eventData PointerEventData
function DragListener:OnEndDrag(eventData) end

---Reports a drag ended over it, as the event system does.
---@param eventData PointerEventData
function DragListener:OnDrop(eventData) end

---Finds the listener on the object (of a transform or component) or adds one.
---@param go SceneObject
---@return DragListener
---@overload fun(trans: Transform): DragListener
---@overload fun(com: Component): DragListener
function DragListener.Get(go) end

---A choice among options, picked from a list that a tap opens.
---@class Dropdown : Selectable
---@field template RectTransform The inactive list the open list is copied from.
---@field captionText Text Shows the chosen option's text.
---@field captionImage Image Shows the chosen option's picture.
---@field value integer The chosen option, 0-based; a new one raises onValueChanged.
---@field optionCount integer The number of options. (read-only)
---@field onValueChanged DropdownEvent Raised with the new option index. (read-only)
Dropdown = {}

---Chooses without raising the event.
---@param value integer
function Dropdown:SetValueWithoutNotify(value) end

---Adds options with these texts.
---@param texts string[]
function Dropdown:AddOptions(texts) end

---Adds an option with a text and a picture (or nil).
---@param text string
---@param image Sprite
function Dropdown:AddOption(text, image) end

---Removes every option.
function Dropdown:ClearOptions() end

---The text of an option (0-based), or "".
---@param index integer
---@return string
function Dropdown:GetOptionText(index) end

---Shows the chosen option in the caption.
function Dropdown:RefreshShownValue() end

---Whether the list is open.
---@return boolean
function Dropdown:IsExpanded() end

---Opens the list.
function Dropdown:Show() end

---Closes the list.
function Dropdown:Hide() end

---A dropdown's new option index, 0-based.
---@class DropdownEvent : Object
---@field listenerCount integer The subscriptions. (read-only)
DropdownEvent = {}

---Calls the function on every event from now on (once per call).
---@param call fun(a1: integer)
function DropdownEvent:AddListener(call) end

---Removes the latest subscription of the function.
---@param call fun(a1: integer)
function DropdownEvent:RemoveListener(call) end

---Removes every subscription.
function DropdownEvent:RemoveAllListeners() end

---Calls every listener with the arguments.
---@param value integer
function DropdownEvent:Invoke(value) end

---A row of an open dropdown list.
---@class DropdownItem : Behaviour
---@field text Text The option's label.
---@field image Image The option's picture.
---@field toggle Toggle Picks the option.
---@field rectTransform RectTransform The row's rect. (read-only)
DropdownItem = {}

---@enum Ease
Ease = {
  Linear = 0,
  InQuad = 1,
  OutQuad = 2,
  InOutQuad = 3,
  InCubic = 4,
  OutCubic = 5,
  InOutCubic = 6,
  InQuart = 7,
  OutQuart = 8,
  InOutQuart = 9,
  InQuint = 10,
  OutQuint = 11,
  InOutQuint = 12,
  InSine = 13,
  OutSine = 14,
  InOutSine = 15,
  InExpo = 16,
  OutExpo = 17,
  InOutExpo = 18,
  InCirc = 19,
  OutCirc = 20,
  InOutCirc = 21,
  InBack = 22,
  OutBack = 23,
  InOutBack = 24,
  InElastic = 25,
  OutElastic = 26,
  InOutElastic = 27,
  InBounce = 28,
  OutBounce = 29,
  InOutBounce = 30,
}

---@enum FillMethod
FillMethod = {
  Horizontal = 0,
  Vertical = 1,
  Radial90 = 2,
  Radial180 = 3,
  Radial360 = 4,
}

---@enum FitMode
FitMode = {
  Unconstrained = 0,
  MinSize = 1,
  PreferredSize = 2,
}

---A font file as shipped, for the text renderer.
---@class Font : Object
---@field family string The family name the font is known by.
---@field size integer Default point size; 0 when the bundle gave none.
Font = {}

---@enum FullScreenMovieControlMode
FullScreenMovieControlMode = {
  Full = 0,
  Minimal = 1,
  CancelOnInput = 2,
  Hidden = 3,
}

---The update pipeline and the in-process restart
---@class GameManager : Manager
GameManager = {}

---Restarts the game: scene 0, a new script state, the update again
function GameManager:ExitGame() end

---Forgets the local manifests, then ExitGame
function GameManager:RepairGame() end

---Base of everything a canvas draws: a tinted quad filling its rect.
---@class Graphic : Behaviour
---@field color Color The tint.
---@field raycastTarget boolean Whether raycasts hit it.
---@field material Material How it is drawn; nil: plainly. Built in: "UI/MaskHollow".
---@field rectTransform RectTransform Its object's rect transform. (read-only)
---@field canvas Canvas The canvas that draws it, or nil. (read-only)
Graphic = {}

---Finds the graphics of the canvas beside it under a screen point.
---@class GraphicRaycaster : Behaviour
---@field canvas Canvas The enabled canvas on its object, or nil. (read-only)
GraphicRaycaster = {}

---@enum GridConstraint
GridConstraint = {
  Flexible = 0,
  FixedColumnCount = 1,
  FixedRowCount = 2,
}

---Children in a grid of equal cells, row by row.
---@class GridLayoutGroup : LayoutGroup
---@field cellSize Vector2 The size of every cell.
---@field spacing Vector2 Space between two cells, per axis.
---@field constraint integer A GridConstraint value: columns as fit, or a fixed number of columns or rows.
---@field constraintCount integer The fixed number of columns or rows.
GridLayoutGroup = {}

---Full-screen movie playback.
---@class Handheld
Handheld = {}

---Plays a movie (relative to the streaming assets) over everything; returns when it ended, false when none could be shown.
---@param path string
---@return boolean
---@overload fun(path: string, bgColor: Color): boolean
---@overload fun(path: string, bgColor: Color, controlMode: integer): boolean
function Handheld.PlayFullScreenMovie(path) end

---Children in a row, left to right.
---@class HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
HorizontalLayoutGroup = {}

---Children in a row or a column.
---@class HorizontalOrVerticalLayoutGroup : LayoutGroup
---@field spacing number Space between two children.
---@field childControlWidth boolean The group sets the widths.
---@field childControlHeight boolean The group sets the heights.
---@field childForceExpandWidth boolean Every child takes a share of the width left over.
---@field childForceExpandHeight boolean Every child takes a share of the height left over.
HorizontalOrVerticalLayoutGroup = {}

---@enum HorizontalWrapMode
HorizontalWrapMode = {
  Wrap = 0,
  Overflow = 1,
}

---A sprite in a rect; without a sprite a plain tinted quad.
---@class Image : Graphic
---@field sprite Sprite The sprite shown.
---@field type integer An ImageType value.
---@field fillMethod integer A FillMethod value, for the Filled type.
---@field fillOrigin integer Where a linear fill starts: 0 left / bottom, 1 right / top.
---@field fillClockwise boolean The direction of radial fills.
---@field preserveAspect boolean Keeps the sprite's aspect ratio in the rect.
---@field fillCenter boolean Sliced images: whether the middle part is drawn.
---@field fillAmount number How much of a filled image shows, 0 to 1.
Image = {}

---Sizes the rect to the sprite's size in pixels.
function Image:SetNativeSize() end

---@enum ImageType
ImageType = {
  Simple = 0,
  Sliced = 1,
  Tiled = 2,
  Filled = 3,
}

---Keys, mouse buttons and touches of this frame.
---@class Input
---@field anyKey boolean Whether any key or mouse button is held. (read-only)
---@field anyKeyDown boolean Whether any key or mouse button went down this frame. (read-only)
---@field mousePosition Vector3 The mouse in screen pixels, origin bottom-left. (read-only)
---@field mouseScrollDelta Vector2 Wheel steps this frame, up and right positive. (read-only)
---@field inputString string The text typed this frame. (read-only)
---@field touchCount integer Fingers on the screen this frame. (read-only)
Input = {}

---Whether the key (a KeyCode value) is held.
---@param key integer
---@return boolean
function Input.GetKey(key) end

---Whether the key went down this frame.
---@param key integer
---@return boolean
function Input.GetKeyDown(key) end

---Whether the key went up this frame.
---@param key integer
---@return boolean
function Input.GetKeyUp(key) end

---Whether the button (0 left, 1 right, 2 middle) is held.
---@param button integer
---@return boolean
function Input.GetMouseButton(button) end

---Whether the button went down this frame.
---@param button integer
---@return boolean
function Input.GetMouseButtonDown(button) end

---Whether the button went up this frame.
---@param button integer
---@return boolean
function Input.GetMouseButtonUp(button) end

---A text entry: a tap focuses it, Enter or a tap elsewhere ends the edit.
---@class InputField : Selectable
---@field textComponent Text The label that shows the text.
---@field placeholder Graphic Shown while the text is empty.
---@field text string The text; a new one raises onValueChanged.
---@field characterLimit integer The most code points it takes; 0 for no limit.
---@field contentType integer A ContentType value.
---@field lineType integer A LineType value.
---@field multiLine boolean Whether the text may hold line breaks or wrap. (read-only)
---@field caretPosition integer The caret, in code points; setting it drops the selection.
---@field selectionAnchorPosition integer Where the selection starts, in code points.
---@field selectionFocusPosition integer Where the selection ends (the caret), in code points.
---@field onValidateInput fun(a1: string, a2: integer, a3: integer): integer Asked for each typed character: (text, position, code point) -> the code point to insert, 0 to refuse.
---@field caretColor Color The caret's colour.
---@field selectionColor Color The colour under the selected text.
---@field caretWidth number The caret's width, in canvas units.
---@field caretBlinkRate number Caret blinks a second, on unscaled time; 0: steady.
---@field isFocused boolean Whether it takes the typed text now. (read-only)
---@field onValueChanged InputFieldEvent Raised with the text after each change. (read-only)
---@field onEndEdit InputFieldEvent Raised with the text when the edit ends. (read-only)
InputField = {}

---Focuses the field.
function InputField:ActivateInputField() end

---Ends the edit.
function InputField:DeactivateInputField() end

---Sets the text without raising the event.
---@param text string
function InputField:SetTextWithoutNotify(text) end

---An input field's text.
---@class InputFieldEvent : Object
---@field listenerCount integer The subscriptions. (read-only)
InputFieldEvent = {}

---Calls the function on every event from now on (once per call).
---@param call fun(a1: string)
function InputFieldEvent:AddListener(call) end

---Removes the latest subscription of the function.
---@param call fun(a1: string)
function InputFieldEvent:RemoveListener(call) end

---Removes every subscription.
function InputFieldEvent:RemoveAllListeners() end

---Calls every listener with the arguments.
---@param value string
function InputFieldEvent:Invoke(value) end

---@enum KeyCode
KeyCode = {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  Mouse0 = 323,
  Mouse1 = 324,
  Mouse2 = 325,
  A = 97,
  B = 98,
  C = 99,
  D = 100,
  E = 101,
  F = 102,
  G = 103,
  H = 104,
  I = 105,
  J = 106,
  K = 107,
  L = 108,
  M = 109,
  N = 110,
  O = 111,
  P = 112,
  Q = 113,
  R = 114,
  S = 115,
  T = 116,
  U = 117,
  V = 118,
  W = 119,
  X = 120,
  Y = 121,
  Z = 122,
  Alpha0 = 48,
  Alpha1 = 49,
  Alpha2 = 50,
  Alpha3 = 51,
  Alpha4 = 52,
  Alpha5 = 53,
  Alpha6 = 54,
  Alpha7 = 55,
  Alpha8 = 56,
  Alpha9 = 57,
  F1 = 282,
  F2 = 283,
  F3 = 284,
  F4 = 285,
  F5 = 286,
  F6 = 287,
  F7 = 288,
  F8 = 289,
  F9 = 290,
  F10 = 291,
  F11 = 292,
  F12 = 293,
}

---The current language code, its font group and its currency sign.
---@class LangManager : Manager
---@field ZH_CN string Simplified Chinese, the default language. (read-only)
---@field ZH_HK string Traditional Chinese. (read-only)
---@field ENG string English. (read-only)
---@field DE string German. (read-only)
---@field ES string Spanish. (read-only)
---@field FR string French. (read-only)
---@field TR string Turkish. (read-only)
LangManager = {}

---Makes the code current, as is, and stores it in the preference "LANGUAGE"; screens already shown stay as they are.
---@param code string
function LangManager:Change(code) end

---The code in use: the current one while localisation is on, else "zh".
---@return string
function LangManager:Current() end

---The currency sign of the code in use.
---@return string
function LangManager:Currency() end

---The font group of the code in use; the font bundle is read for it.
---@return string
function LangManager:Font() end

---Whether localisation is on.
---@return boolean
function LangManager:Enabled() end

---The font group used when no language manager is around.
---@return string
function LangManager.DefaultFont() end

---Finds the UI root and its layers and adapts them to the screen's shape.
---@class LayerManager : Manager
---@field DesignWidth number The width the UI is designed for. (read-only)
---@field DesignHeight number The height the UI is designed for. (read-only)
---@field MarginInset number The top and bottom margin Adjust adds. (read-only)
---@field ScreenSize Vector2 The UI root's size. (read-only)
---@field ScreenScale Vector3 The UI root's scale. (read-only)
---@field Native Transform The layer for objects outside the UI. (read-only)
---@field UIRoot Transform The UI root. (read-only)
---@field UIBackground Transform The background layer. (read-only)
---@field UIModule Transform The module layer. (read-only)
---@field UIWindow Transform The window layer. (read-only)
---@field UIPopup Transform The popup layer. (read-only)
---@field UIEffect Transform The effect layer. (read-only)
---@field Adjustor SceneObject The frame placed by the wide-screen adaptation, or nil. (read-only)
LayerManager = {}

---Adds the top and bottom margin when the UI is taller than `pixel` units.
---@param pixel number
function LayerManager:Adjust(pixel) end

---The sizes a child asks of the layout group above it (below 0: not set).
---@class LayoutElement : Behaviour
---@field ignoreLayout boolean Leaves the object out of its parent's layout.
---@field minWidth number The least width it may get.
---@field minHeight number The least height it may get.
---@field preferredWidth number The width it would have.
---@field preferredHeight number The height it would have.
---@field flexibleWidth number Its share of any width left over.
---@field flexibleHeight number Its share of any height left over.
LayoutElement = {}

---Places the active children of its rect.
---@class LayoutGroup : Behaviour
---@field padding RectOffset Space between the rect's edges and the children.
---@field childAlignment integer A TextAnchor value: where the children sit.
LayoutGroup = {}

---Lays out at the next frame.
function LayoutGroup:SetDirty() end

---@enum LineType
LineType = {
  SingleLine = 0,
  MultiLineSubmit = 1,
  MultiLineNewline = 2,
}

---Owns the script state
---@class LuaClient : Behaviour
LuaClient = {}

---Class tables by name and the managers scripts may use
---@class LuaHelper
LuaHelper = {}

---The class table registered under a name, or nil
---@param classname string
---@return table
function LuaHelper.GetType(classname) end

---The language manager, or nil
---@return LangManager
function LuaHelper.GetLangManager() end

---The layer manager, or nil
---@return LayerManager
function LuaHelper.GetLayerManager() end

---The asset manager, or nil
---@return AssetManager
function LuaHelper.GetAssetManager() end

---The network manager, or nil
---@return NetworkManager
function LuaHelper.GetNetManager() end

---The audio manager, or nil
---@return AudioManager
function LuaHelper.GetAudioManager() end

---The game manager, or nil
---@return GameManager
function LuaHelper.GetGameManager() end

---Forwards taps on its UI element, its start and its destruction to script functions.
---@class LuaListener : Behaviour
---@field onStart function Called once when it starts: onStart(data).
---@field onDestroy function Called when it is destroyed: onDestroy(data).
---@field onClick function Called on every tap: onClick(go, data, eventData).
---@field data any Any value, handed to every call.
LuaListener = {}

---Reports a tap, as the event system does.
---@param eventData PointerEventData
function LuaListener:OnPointerClick(eventData) end

---Finds the listener on the object (of a transform or component) or adds one.
---@param go SceneObject
---@return LuaListener
---@overload fun(trans: Transform): LuaListener
---@overload fun(com: Component): LuaListener
---@overload fun(go: SceneObject, data: any): LuaListener
---@overload fun(trans: Transform, data: any): LuaListener
---@overload fun(com: Component, data: any): LuaListener
function LuaListener.Get(go) end

---The script host
---@class LuaManager : LuaClient
LuaManager = {}

---Opens the script bundles and runs main.lua
function LuaManager:Initialize() end

---The handle of a script function by global or dotted name
---@param name string
---@return function
function LuaManager:GetFunction(name) end

---Builds the script state anew (after this frame); it starts again with the next Initialize
function LuaManager:Restart() end

---Ticks the scripts every frame
---@class LuaTicker : Behaviour
LuaTicker = {}

---The bootstrap component on the main object of the first scene.
---@class Main : Behaviour
Main = {}

---The player's own walker: logical position, wall-clock time and step messages.
---@class MainCharacterAnimation : CharacterAnimation
---@field onNextStep fun(a1: Vector3, a2: Vector3, a3: number, a4: integer) Step message: (from, to, time in ms, mode).
---@field onStopStep fun(a1: integer, a2: Vector3, a3: number) Stop message: (direction, position, time in ms).
---@field onEnterTrigger fun(a1: string, a2: string) A named trigger area was entered.
---@field onExitTrigger fun(a1: string, a2: string) A named trigger area was left.
---@field onVerify fun(a1: Vector3): boolean May the walker stand at this point.
---@field onUpdate fun() Called every frame of movement but the first.
---@field Tick number Seconds between step messages.
MainCharacterAnimation = {}

---Moves along a direction until stopped or refused.
---@param dir Vector3
---@param speed number
function MainCharacterAnimation:MoveDirect(dir, speed) end

---Ends direct movement with a stop message.
function MainCharacterAnimation:StopDirect() end

---Base of the managers: components on the main object, found by their type name.
---@class Manager : Behaviour
---@field isInit boolean Whether Initialize ran.
Manager = {}

---Sets the manager up.
function Manager:Initialize() end

---A shader by name with its named float parameters and textures.
---@class Material : Object
---@field shader string The shader's name.
Material = {}

---Whether the material has a float of that name.
---@param key string
---@return boolean
function Material:HasFloat(key) end

---The named float, or the fallback (0) when there is none.
---@param key string
---@return number
---@overload fun(key: string, fallback: number): number
function Material:GetFloat(key) end

---Sets a named float.
---@param key string
---@param value number
function Material:SetFloat(key, value) end

---The named texture, or nil.
---@param key string
---@return Texture
function Material:GetTexture(key) end

---Sets a named texture.
---@param key string
---@param texture Texture
function Material:SetTexture(key, texture) end

---@enum MovementType
MovementType = {
  Unrestricted = 0,
  Elastic = 1,
  Clamped = 2,
}

---The game server connection: framed messages to and from the scripts' Network functions.
---@class NetworkManager : Manager
NetworkManager = {}

---Registers the socket client; before the first Connect.
function NetworkManager:Initialize() end

---Connects to a host name or address and port.
---@param host string
---@param port integer
function NetworkManager:Connect(host, port) end

---Closes the connection.
function NetworkManager:Disconnect() end

---Sends the buffer's bytes as one message, then closes it.
---@param buffer ByteBuffer
function NetworkManager:SendMessage(buffer) end

---True while connected.
---@return boolean
function NetworkManager:IsConnected() end

---Queues an event for the next frame's dispatch.
---@param code integer
---@param buffer ByteBuffer
function NetworkManager.AddEvent(code, buffer) end

---@enum NetworkReachability
NetworkReachability = {
  NotReachable = 0,
  ViaCarrierDataNetwork = 1,
  ViaLocalAreaNetwork = 2,
}

---Base of everything the scene or the scripts can name.
---@class Object
---@field name string The object's name.
Object = {}

---Unique for the life of the process; never reused.
---@return integer
function Object:GetInstanceID() end

---Marks the object for removal at the end of the frame.
---@param obj Object
function Object.Destroy(obj) end

---Removes a scene object or component at once.
---@param obj Object
function Object.DestroyImmediate(obj) end

---Keeps a top-level object (and its subtree) across scene loads.
---@param obj SceneObject
function Object.DontDestroyOnLoad(obj) end

---A scene copy of a scene object, component or prefab.
---@param obj Object
---@return Object
---@overload fun(original: Object, parent: Transform): Object
function Object.Instantiate(obj) end

---Draws four coloured copies of its graphic's mesh around it, one towards each diagonal.
---@class Outline : Shadow
Outline = {}

---@enum ParticleShape
ParticleShape = {
  Point = 0,
  Circle = 1,
  Cone = 2,
  Box = 3,
}

---Particles emitted from a shape and drawn as quads.
---@class ParticleSystem : Renderer
---@field duration number Seconds of one emission cycle.
---@field loop boolean Whether the cycle starts again.
---@field playOnAwake boolean Whether it plays when it starts.
---@field startLifetime number Seconds each particle lives.
---@field startSpeed number Units a second each particle starts with.
---@field startSize number Side of each particle's quad, in local units.
---@field startColor Color Colour at birth.
---@field colorOverLifetime boolean Whether the colour goes to endColor.
---@field endColor Color Colour at death when colorOverLifetime is set.
---@field rate number Particles emitted a second.
---@field shape integer A ParticleShape value.
---@field radius number Circle and cone radius.
---@field angle number Cone angle off the up axis, in degrees.
---@field box Vector2 Box size.
---@field gravity number Gravity in multiples of 9.81 units a second squared.
---@field maxParticles integer Most particles alive at once.
---@field seed integer Seed of the random numbers.
---@field texture Texture The texture of each quad; nil: plain.
---@field isPlaying boolean Whether it plays. (read-only)
---@field isEmitting boolean Whether it emits. (read-only)
---@field particleCount integer Particles alive. (read-only)
---@field time number Seconds into the current cycle. (read-only)
ParticleSystem = {}

---Starts emitting from the start of a cycle.
function ParticleSystem:Play() end

---Stops emitting; living particles play out.
function ParticleSystem:Stop() end

---Removes the living particles.
function ParticleSystem:Clear() end

---Advances by seconds of game time.
---@param seconds number
function ParticleSystem:Simulate(seconds) end

---Emits count particles at time into each cycle.
---@param time number
---@param count integer
function ParticleSystem:AddBurst(time, count) end

---A walker that walks a list of waypoints one after the other.
---@class PlayerCharacterAnimation : CharacterAnimation
PlayerCharacterAnimation = {}

---Walks the waypoints in order; onFinish after the last.
---@param path Vector3[]
---@param speed number
function PlayerCharacterAnimation:MovePath(path, speed) end

---One pointer as the UI event system tracks it; PointerEventData() makes one to call entry points with.
---@class PointerEventData : Object
---@field pointerId integer A finger's id; the mouse buttons are -1, -2, -3.
---@field button integer Mouse button: 0 left, 1 right, 2 middle.
---@field position Vector2 Screen pixels, origin bottom-left.
---@field pressPosition Vector2 Where the pointer went down.
---@field delta Vector2 Movement since the pointer's last event.
---@field scrollDelta Vector2 Wheel steps of the current scroll, up and right positive; zero outside a scroll.
---@field clickCount integer Taps in a row on the same object.
---@field clickTime number Unscaled time of the last press.
---@field dragging boolean Whether a drag is under way.
---@field eligibleForClick boolean Whether a release now would be a tap.
---@field worldPosition Vector3 Where the pointer meets the graphic under it.
---@field pointerEnter SceneObject The object it is over. (read-only)
---@field pointerPress SceneObject The object that took the press. (read-only)
---@field rawPointerPress SceneObject The object under the press. (read-only)
---@field pointerDrag SceneObject The object being dragged. (read-only)
---@field pressEventCamera Camera The camera that saw the press; nil for overlay canvases. (read-only)
---@field enterEventCamera Camera The camera that sees the pointer now; nil for overlay canvases. (read-only)
---@overload fun(): PointerEventData
PointerEventData = {}

---Whether it moved since its last event.
---@return boolean
function PointerEventData:IsPointerMoving() end

---Forwards a pointer pressed and released on its UI element to script functions.
---@class PointerListener : Behaviour
---@field PointerDown function Called on a press: PointerDown(go, eventData, data).
---@field PointerUp function Called on the release: PointerUp(go, eventData, data).
---@field data any Any value, handed to every call.
PointerListener = {}

---Reports a press, as the event system does.
---@param eventData PointerEventData
function PointerListener:OnPointerDown(eventData) end

---Reports a release, as the event system does.
---@param eventData PointerEventData
function PointerListener:OnPointerUp(eventData) end

---Finds the listener on the object (of a transform or component) or adds one.
---@param go SceneObject
---@return PointerListener
---@overload fun(trans: Transform): PointerListener
---@overload fun(com: Component): PointerListener
---@overload fun(go: SceneObject, data: any): PointerListener
---@overload fun(trans: Transform, data: any): PointerListener
---@overload fun(com: Component, data: any): PointerListener
function PointerListener.Get(go) end

---A scene-object template from a bundle.
---@class Prefab : Object
Prefab = {}

---A live copy of the template under a parent (or in the active scene); nil when it is malformed.
---@return SceneObject
---@overload fun(parent: Transform): SceneObject
function Prefab:Instantiate() end

---Persistent preferences: ints, floats and strings by key.
---@class Prefs
Prefs = {}

---The int stored under the key, or the default (0).
---@param key string
---@return integer
---@overload fun(key: string, defaultValue: integer): integer
function Prefs.GetInt(key) end

---The float stored under the key, or the default (0).
---@param key string
---@return number
---@overload fun(key: string, defaultValue: number): number
function Prefs.GetFloat(key) end

---The string stored under the key, or the default ("").
---@param key string
---@return string
---@overload fun(key: string, defaultValue: string): string
function Prefs.GetString(key) end

---Stores an int under the key.
---@param key string
---@param value integer
function Prefs.SetInt(key, value) end

---Stores a float under the key.
---@param key string
---@param value number
function Prefs.SetFloat(key, value) end

---Stores a string under the key.
---@param key string
---@param value string
function Prefs.SetString(key, value) end

---Whether a value is stored under the key.
---@param key string
---@return boolean
function Prefs.HasKey(key) end

---Removes the value under the key.
---@param key string
function Prefs.DeleteKey(key) end

---Removes every value.
function Prefs.DeleteAll() end

---Writes the preferences to their file now.
function Prefs.Save() end

---The loading view: one text line and one progress bar.
---@class PreloadView : BaseView
PreloadView = {}

---A texture, or a part of it, in a rect.
---@class RawImage : Graphic
---@field texture Texture The texture shown.
---@field uvRect Rect The part shown, in fractions of the texture.
RawImage = {}

---Sizes the rect to the shown part of the texture, in pixels.
function RawImage:SetNativeSize() end

---How the device reaches the internet.
---@class Reachability
---@field internetReachability integer A NetworkReachability value. (read-only)
Reachability = {}

---Cuts the graphics at and below its object to its rect.
---@class RectMask2D : Behaviour
RectMask2D = {}

---The anchor model of UI layout.
---@class RectTransform : Transform
---@field anchorMin Vector2 Lower-left anchor, as a fraction of the parent's rect.
---@field anchorMax Vector2 Upper-right anchor, as a fraction of the parent's rect.
---@field pivot Vector2 The pivot, as a fraction of this rect.
---@field anchoredPosition Vector2 The pivot's position relative to the anchors' reference point.
---@field sizeDelta Vector2 The size beyond the anchors' span.
---@field offsetMin Vector2 The lower-left corner relative to the lower-left anchor.
---@field offsetMax Vector2 The upper-right corner relative to the upper-right anchor.
---@field rect Rect This rect in its own local space (origin at the pivot). (read-only)
RectTransform = {}

---The world corners: bottom-left, top-left, top-right, bottom-right.
---@return Vector3[]
function RectTransform:GetWorldCorners() end

---Sets the width (axis 0) or height (axis 1) keeping the anchors.
---@param axis integer
---@param size number
function RectTransform:SetSizeWithCurrentAnchors(axis, size) end

---Screen points against rect transforms.
---@class RectTransformUtility
RectTransformUtility = {}

---Whether the screen point, seen through the camera (nil: overlay), falls inside the rect.
---@param rect RectTransform
---@param screenPoint Vector2
---@param cam Camera
---@return boolean
function RectTransformUtility.RectangleContainsScreenPoint(rect, screenPoint, cam) end

---@enum RenderMode
RenderMode = {
  ScreenSpaceOverlay = 0,
  ScreenSpaceCamera = 1,
  WorldSpace = 2,
}

---Base of everything drawn in the world.
---@class Renderer : Behaviour
---@field sortingOrder integer Drawing order within the sorting layer.
---@field sortingLayerName string The sorting layer drawn in.
---@field bounds Rect World-space bounds of what it draws. (read-only)
Renderer = {}

---Built-in templates and scenes compiled into the program.
---@class Resources
Resources = {}

---The inert template object of a built-in template (copy it with Instantiate), or nil.
---@param name string
---@return SceneObject
function Resources.Load(name) end

---Whether a built-in template has this name.
---@param name string
---@return boolean
function Resources.HasTemplate(name) end

---Registers template JSON under a name; a later registration replaces it.
---@param name string
---@param json string
function Resources.AddTemplate(name, json) end

---Registers a scene's JSON under its index.
---@param index integer
---@param json string
function Resources.AddScene(index, json) end

---Lets its object's colliders report trigger overlaps.
---@class Rigidbody2D : Behaviour
Rigidbody2D = {}

---Where the host talks to the native services.
---@class SDKAdapter : Behaviour
---@field GO_NAME string The name of the adapter's object. (read-only)
---@field LUA_RECEIVER string The script function native messages go to. (read-only)
SDKAdapter = {}

---The adapter, created on first use.
---@return SDKAdapter
function SDKAdapter.GetInstance() end

---Connects the native services.
function SDKAdapter:Initialize() end

---Starts the account login; the result arrives as a message.
function SDKAdapter:Login() end

---Logs the account out.
function SDKAdapter:Logout() end

---Starts a purchase described by a JSON text.
---@param json string
function SDKAdapter:Purchase(json) end

---Reports a JSON text of the given kind.
---@param json string
---@param type integer
function SDKAdapter:Upload(json, type) end

---Sends an analytics event by id.
---@param id string
function SDKAdapter:SetTDEvent(id) end

---Sets the analytics account.
---@param uid string
function SDKAdapter:SetTDAccount(uid) end

---Sets the analytics server.
---@param val string
function SDKAdapter:SetTDServer(val) end

---Sets the analytics player name.
---@param val string
function SDKAdapter:SetTDName(val) end

---Sets the analytics player level.
---@param val integer
function SDKAdapter:SetTDLevel(val) end

---Reports a reward.
---@param flag string
---@param val integer
function SDKAdapter:SetTDReward(flag, val) end

---Reports a consumption.
---@param flag string
---@param val integer
function SDKAdapter:SetTDConsume(flag, val) end

---Puts a text on the clipboard.
---@param text string
function SDKAdapter:CopyText(text) end

---A shipped file's text; empty when it is absent.
---@param path string
---@return string
function SDKAdapter:LoadAssetText(path) end

---Registers an order; ORDER_SUCCEED or ORDER_FAILED follows.
---@param url string
---@param param string
function SDKAdapter:Order(url, param) end

---Hands a KIND|PAYLOAD message to the scripts.
---@param param string
function SDKAdapter:OnMessage(param) end

---@enum ScaleMode
ScaleMode = {
  ConstantPixelSize = 0,
  ScaleWithScreenSize = 1,
}

---The root of a world level: its path-finding grid, presses on the scene, walks and depth sorting.
---@class SceneController : Behaviour
---@field SortingTime number Unscaled seconds between two depth sorts.
---@field size Vector2 The grid in cells (width, height), read when the controller is created.
---@field block Tilemap The block layer: every cell holding a tile is blocked.
---@field mainCharacter MainCharacterAnimation The player's character.
---@field onReady fun() Called once the controller has started.
---@field onClickScene fun(a1: integer, a2: integer) A press on the scene: the cell (x, y).
---@field speed number Walking speed in units per second.
SceneController = {}

---Points for walking the player's character to a cell.
---@param endX integer
---@param endY integer
---@return Vector3[]
function SceneController:FindPath(endX, endY) end

---The cell path from the player's character's cell.
---@param endX integer
---@param endY integer
---@return Position[]
function SceneController:FindPathRaw(endX, endY) end

---The cell path between two points, as (X, Y, 0).
---@param startPt Vector3
---@param endPt Vector3
---@return Vector3[]
function SceneController:FindPathOther(startPt, endPt) end

---Cells to corner points from start to end.
---@param cells Position[]
---@param startPt Vector3
---@param endPt Vector3
---@return Vector3[]
function SceneController:Raster(cells, startPt, endPt) end

---Walks the player's character along a point path.
---@param path Vector3[]
function SceneController:MovePath(path) end

---Walks the player's character straight to a point.
---@param pt Vector3
function SceneController:MoveTo(pt) end

---Moves the player's character along a direction.
---@param dir Vector3
function SceneController:MoveDirect(dir) end

---Ends direct movement.
function SceneController:StopDirect() end

---True when the cell may not be stood on.
---@param x integer
---@param y integer
---@return boolean
function SceneController:CheckBlock(x, y) end

---Blocks the cell.
---@param x integer
---@param y integer
function SceneController:BlockCell(x, y) end

---Opens the cell unless the block layer holds a tile there.
---@param x integer
---@param y integer
function SceneController:UnblockCell(x, y) end

---Opens the cell.
---@param x integer
---@param y integer
function SceneController:UnblockCell2(x, y) end

---The cost of entering the cell (1 or more, or inf).
---@param x integer
---@param y integer
---@param cost number
function SceneController:SetCellCost(x, y, cost) end

---Adds a character to depth sorting.
---@param chr Transform
function SceneController:AddChr(chr) end

---Removes a character from depth sorting.
---@param chr Transform
function SceneController:RemoveChr(chr) end

---Sorts the characters by depth now.
function SceneController:SortingChr() end

---Half the visible height in world units.
---@param dis number
function SceneController:SetCameraSize(dis) end

---The camera follows this transform.
---@param target Transform
function SceneController:SetCameraFollow(target) end

---Scenes, built from the built-in resources by index.
---@class SceneManager
---@field activeSceneIndex integer The index of the loaded scene; -1 before the first. (read-only)
SceneManager = {}

---Replaces the loaded scene with scene `index` at the end of the frame.
---@param index integer
function SceneManager.LoadScene(index) end

---Calls the function with the index after each scene was built; returns an id for RemoveListener.
---@param listener fun(a1: integer)
---@return integer
function SceneManager.OnSceneLoaded(listener) end

---Removes a scene-loaded listener by its id.
---@param id integer
function SceneManager.RemoveListener(id) end

---An object of the scene: a transform and the components attached to it.
---@class SceneObject : Object
---@field tag string A label to find the object by.
---@field layer integer The layer the object is drawn in.
---@field transform Transform The object's transform (always present). (read-only)
---@field rectTransform RectTransform The transform as a rect transform; nil when it is not. (read-only)
---@field activeSelf boolean The object's own active switch. (read-only)
---@field activeInHierarchy boolean Active, and every parent active too. (read-only)
SceneObject = {}

---Turns the object's own active switch on or off.
---@param active boolean
function SceneObject:SetActive(active) end

---Whether the object has this tag.
---@param tag string
---@return boolean
function SceneObject:CompareTag(tag) end

---The first component of the type (class table or type name), or nil.
---@param type table
---@return Component
---@overload fun(type: string): Component
function SceneObject:GetComponent(type) end

---Every component of the type.
---@param type table
---@return Component[]
function SceneObject:GetComponents(type) end

---The first component of the type on this object or its descendants, depth first.
---@param type table
---@return Component
---@overload fun(type: table, includeInactive: boolean): Component
function SceneObject:GetComponentInChildren(type) end

---Every component of the type on this object and its descendants, depth first.
---@param type table
---@return Component[]
---@overload fun(type: table, includeInactive: boolean): Component[]
function SceneObject:GetComponentsInChildren(type) end

---The first component of the type on this object or its ancestors.
---@param type table
---@return Component
function SceneObject:GetComponentInParent(type) end

---Adds a new component of the type (class table or type name); nil when it cannot be created.
---@param type table
---@return Component
---@overload fun(type: string): Component
function SceneObject:AddComponent(type) end

---A new object in the active scene, or under a parent; with `rect` its transform is a rect transform.
---@return SceneObject
---@overload fun(name: string): SceneObject
---@overload fun(name: string, parent: Transform): SceneObject
---@overload fun(name: string, parent: Transform, rect: boolean): SceneObject
function SceneObject.Create() end

---The first active object with that name, or at that "a/b" path.
---@param name string
---@return SceneObject
function SceneObject.Find(name) end

---The first active object with that tag.
---@param tag string
---@return SceneObject
function SceneObject.FindWithTag(tag) end

---Every active object with that tag.
---@param tag string
---@return SceneObject[]
function SceneObject.FindObjectsWithTag(tag) end

---The screen's size in pixels, its density and its sleep setting.
---@class Screen
---@field width integer Width in pixels. (read-only)
---@field height integer Height in pixels. (read-only)
---@field dpi number Pixels per inch. (read-only)
---@field sleepTimeout integer Seconds before the screen dims, or a SleepTimeout value.
Screen = {}

---Sets the screen size in pixels.
---@param width integer
---@param height integer
function Screen.SetResolution(width, height) end

---@enum ScreenMatchMode
ScreenMatchMode = {
  MatchWidthOrHeight = 0,
  Expand = 1,
  Shrink = 2,
}

---Moves a content rect under a viewport by drags, with inertia and an elastic edge.
---@class ScrollView : Behaviour
---@field content RectTransform The rect that moves.
---@field viewport RectTransform The visible area; null: this object's rect.
---@field horizontal boolean Whether it scrolls sideways.
---@field vertical boolean Whether it scrolls up and down.
---@field movementType integer A MovementType value: what happens at the content's edges.
---@field elasticity number Elastic: about the seconds the spring takes back into bounds.
---@field inertia boolean Whether the content goes on moving after a drag.
---@field decelerationRate number The share of the velocity kept after one second.
---@field scrollSensitivity number Units the content moves per mouse wheel step.
---@field horizontalScrollbar Scrollbar The scroll bar following the x position.
---@field verticalScrollbar Scrollbar The scroll bar following the y position.
---@field onValueChanged fun(a1: Vector2) Called with the normalised position whenever the content moved.
---@field velocity Vector2 The content's speed, units a second.
---@field normalizedPosition Vector2 The scroll position, 0 to 1 per axis (0: left / bottom).
---@field horizontalNormalizedPosition number The x scroll position, 0 (left) to 1.
---@field verticalNormalizedPosition number The y scroll position, 0 (bottom) to 1.
ScrollView = {}

---Stops the inertial movement.
function ScrollView:StopMovement() end

---Sets the scroll position on one axis (0 horizontal, 1 vertical) at once.
---@param value number
---@param axis integer
function ScrollView:SetNormalizedPosition(value, axis) end

---The drag entry point: a drag begins.
---@param eventData PointerEventData
function ScrollView:OnBeginDrag(eventData) end

---The drag entry point: the pointer moved.
---@param eventData PointerEventData
function ScrollView:OnDrag(eventData) end

---The drag entry point: the drag ended.
---@param eventData PointerEventData
function ScrollView:OnEndDrag(eventData) end

---The wheel entry point: scrolls by the event's scrollDelta.
---@param eventData PointerEventData
function ScrollView:OnScroll(eventData) end

---A bar with a handle whose place is a value from 0 to 1.
---@class Scrollbar : Behaviour
---@field handleRect RectTransform The handle, moved by its anchors.
---@field direction integer A ScrollbarDirection value: the way the value grows.
---@field value number The handle's place, 0 to 1.
---@field size number The handle's share of the bar, 0 to 1.
---@field numberOfSteps integer 0: continuous; else the value snaps to that many steps.
---@field onValueChanged fun(a1: number) Called with the value when it changes.
Scrollbar = {}

---Sets the value without value changed.
---@param value number
function Scrollbar:SetValueWithoutNotify(value) end

---The drag entry point: a drag begins.
---@param eventData PointerEventData
function Scrollbar:OnBeginDrag(eventData) end

---The drag entry point: the pointer moved.
---@param eventData PointerEventData
function Scrollbar:OnDrag(eventData) end

---@enum ScrollbarDirection
ScrollbarDirection = {
  LeftToRight = 0,
  RightToLeft = 1,
  BottomToTop = 2,
  TopToBottom = 3,
}

---Base of the controls: takes input or not, and tints its target graphic by state.
---@class Selectable : Behaviour
---@field targetGraphic Graphic The graphic the state tint goes to.
---@field normalColor Color The tint when idle.
---@field highlightedColor Color The tint while a pointer is over it.
---@field pressedColor Color The tint while pressed.
---@field disabledColor Color The tint when it takes no input.
---@field interactable boolean Whether it takes input.
Selectable = {}

---Interactable, active and not turned off by a canvas group above.
---@return boolean
function Selectable:IsInteractable() end

---Draws a moved, coloured copy of its graphic's mesh behind it.
---@class Shadow : BaseMeshEffect
---@field effectColor Color The copy's colour.
---@field effectDistance Vector2 How far the copy is moved, in local units.
---@field useGraphicAlpha boolean Whether the copy takes each vertex's alpha too.
Shadow = {}

---@enum SleepTimeout
SleepTimeout = {
  NeverSleep = -1,
  SystemSetting = -2,
}

---A value in a range, set by a tap or a drag along the control.
---@class Slider : Selectable
---@field fillRect RectTransform Stretched from the start to the value.
---@field handleRect RectTransform Placed at the value.
---@field direction integer A SliderDirection value.
---@field minValue number The lowest value.
---@field maxValue number The highest value.
---@field wholeNumbers boolean Whether values are rounded.
---@field value number The value; a new one raises onValueChanged.
---@field normalizedValue number The value as 0 to 1 of the range.
---@field onValueChanged SliderEvent Raised with the new value. (read-only)
Slider = {}

---Sets the value without raising the event.
---@param value number
function Slider:SetValueWithoutNotify(value) end

---@enum SliderDirection
SliderDirection = {
  LeftToRight = 0,
  RightToLeft = 1,
  BottomToTop = 2,
  TopToBottom = 3,
}

---A slider's new value.
---@class SliderEvent : Object
---@field listenerCount integer The subscriptions. (read-only)
SliderEvent = {}

---Calls the function on every event from now on (once per call).
---@param call fun(a1: number)
function SliderEvent:AddListener(call) end

---Removes the latest subscription of the function.
---@param call fun(a1: number)
function SliderEvent:RemoveListener(call) end

---Removes every subscription.
function SliderEvent:RemoveAllListeners() end

---Calls every listener with the arguments.
---@param value number
function SliderEvent:Invoke(value) end

---A region of a texture drawn as one picture.
---@class Sprite : Object
---@field texture Texture The texture it is cut from.
---@field rect Rect The region in texture pixels, origin bottom-left.
---@field pivot Vector2 The pivot, as a fraction of the rect.
---@field pixelsPerUnit number Texture pixels per world unit.
---@field border Vector4 Nine-slice insets in pixels: left, bottom, right, top.
---@field worldSize Vector2 Size in world units. (read-only)
---@field uv Rect The rect as fractions of the texture. (read-only)
Sprite = {}

---A sprite over a rect of a texture (pixels from the bottom-left), the pivot a fraction of the rect; nil when the rect is not inside the texture.
---@param texture Texture
---@param rect Rect
---@param pivot Vector2
---@return Sprite
---@overload fun(texture: Texture, rect: Rect, pivot: Vector2, pixelsPerUnit: number): Sprite
function Sprite.Create(texture, rect, pivot) end

---Draws a sprite at its object's transform.
---@class SpriteRenderer : Renderer
---@field sprite Sprite The sprite drawn.
---@field color Color The tint.
---@field flipX boolean Mirrors the picture left to right.
---@field flipY boolean Mirrors the picture top to bottom.
SpriteRenderer = {}

---A string laid out in a rect.
---@class Text : Graphic
---@field text string The string shown.
---@field font Font The font; nil: the engine's default font.
---@field fontSize integer The font size, in canvas units.
---@field alignment integer A TextAnchor value.
---@field lineSpacing number Line height in multiples of the font's.
---@field horizontalOverflow integer A HorizontalWrapMode value.
---@field verticalOverflow integer A VerticalWrapMode value.
---@field preferredWidth number The width of the longest line, in canvas units. (read-only)
---@field preferredHeight number The height of all lines, in canvas units. (read-only)
Text = {}

---@enum TextAnchor
TextAnchor = {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
}

---Raw bytes of a data file (Lua, JSON, text).
---@class TextAsset : Object
---@field text string The bytes read as UTF-8 text. (read-only)
---@field bytes string The raw bytes, as a string. (read-only)
TextAsset = {}

---An image in memory: its size in pixels and its pixels.
---@class Texture : Object
---@field width integer Width in pixels. (read-only)
---@field height integer Height in pixels. (read-only)
---@field isDecoded boolean Whether the pixels are in memory now. (read-only)
Texture = {}

---Sets the size; pixels that no longer fit are dropped.
---@param width integer
---@param height integer
function Texture:Resize(width, height) end

---Frees the decoded pixels; false when nothing could bring them back.
---@return boolean
function Texture:ReleasePixels() end

---A new transparent texture of that size, kept until unused assets are unloaded; nil for sides below 1 or above 8192.
---@param width integer
---@param height integer
---@return Texture
function Texture.Create(width, height) end

---The pixel at (x, y) from the bottom-left; off the texture the nearest edge.
---@param x integer
---@param y integer
---@return Color
function Texture:GetPixel(x, y) end

---Sets the pixel at (x, y); shown after Apply.
---@param x integer
---@param y integer
---@param color Color
function Texture:SetPixel(x, y, color) end

---Every pixel, row by row from the bottom.
---@return Color[]
function Texture:GetPixels() end

---Replaces every pixel (width * height colours, rows from the bottom); false and no change otherwise.
---@param colors Color[]
---@return boolean
function Texture:SetPixels(colors) end

---Uploads the rows changed since the last Apply.
function Texture:Apply() end

---Takes the size and pixels of PNG or JPEG bytes; false and no change when they do not decode.
---@param data string
---@return boolean
function Texture:LoadImage(data) end

---Runs jobs (package extraction) on a worker thread.
---@class ThreadManager : Manager
ThreadManager = {}

---What a cell of a tile map holds: a sprite drawn over the whole cell.
---@class Tile : Object
---@field sprite Sprite The picture, stretched over the cell.
---@field color Color The tint.
Tile = {}

---A grid of unit cells holding tiles.
---@class Tilemap : Component
Tilemap = {}

---Draws its object's Tilemap, a sprite stretched over each tile's cell.
---@class TilemapRenderer : Renderer
---@field color Color The tint of every tile.
TilemapRenderer = {}

---Frame time of the running engine.
---@class Time
---@field time number Seconds of game time since the start (scaled). (read-only)
---@field unscaledTime number Seconds of real time since the start. (read-only)
---@field deltaTime number Seconds of game time the frame covers (the fixed step inside a fixed update). (read-only)
---@field unscaledDeltaTime number Seconds of real time the frame covers. (read-only)
---@field timeScale number How fast game time runs; 0 pauses it.
---@field fixedDeltaTime number Seconds of game time per fixed step.
---@field frameCount integer Frames run since the start. (read-only)
Time = {}

---The interval timer that runs host timer entries (the socket's connect time-out).
---@class TimerManager : Manager
---@field Interval number The interval in seconds; writing only stores it.
TimerManager = {}

---Runs a timer pass now, then every `value` seconds of game time.
---@param value number
function TimerManager:StartTimer(value) end

---Cancels the timer's schedule.
function TimerManager:StopTimer() end

---An on/off control, alone or in a ToggleGroup.
---@class Toggle : Selectable
---@field graphic Graphic Shown while the toggle is on.
---@field isOn boolean The state; setting a new one raises onValueChanged.
---@field group ToggleGroup The group it belongs to, or nil.
---@field onValueChanged ToggleEvent Raised with the new state. (read-only)
Toggle = {}

---Sets the state without raising the event.
---@param value boolean
function Toggle:SetIsOnWithoutNotify(value) end

---A toggle's new state.
---@class ToggleEvent : Object
---@field listenerCount integer The subscriptions. (read-only)
ToggleEvent = {}

---Calls the function on every event from now on (once per call).
---@param call fun(a1: boolean)
function ToggleEvent:AddListener(call) end

---Removes the latest subscription of the function.
---@param call fun(a1: boolean)
function ToggleEvent:RemoveListener(call) end

---Removes every subscription.
function ToggleEvent:RemoveAllListeners() end

---Calls every listener with the arguments.
---@param value boolean
function ToggleEvent:Invoke(value) end

---Keeps at most one of its toggles on.
---@class ToggleGroup : Behaviour
---@field allowSwitchOff boolean Whether the toggle that is on may be switched off.
ToggleGroup = {}

---Whether a toggle of the group is on.
---@return boolean
function ToggleGroup:AnyTogglesOn() end

---Turns every toggle of the group off.
---@param sendCallback boolean
function ToggleGroup:SetAllTogglesOff(sendCallback) end

---Turns the other toggles off.
---@param toggle Toggle
---@param sendCallback boolean
function ToggleGroup:NotifyToggleOn(toggle, sendCallback) end

---Adds a toggle.
---@param toggle Toggle
function ToggleGroup:RegisterToggle(toggle) end

---Removes a toggle.
---@param toggle Toggle
function ToggleGroup:UnregisterToggle(toggle) end

---Position, rotation and scale relative to the parent, and the hierarchy.
---@class Transform : Component
---@field localPosition Vector3 Position relative to the parent.
---@field localRotation Quaternion Rotation relative to the parent.
---@field localScale Vector3 Scale relative to the parent.
---@field position Vector3 Position in world space.
---@field rotation Quaternion Rotation in world space.
---@field lossyScale Vector3 The scale in world space (parents' scales multiplied in). (read-only)
---@field parent Transform The parent transform; nil at the top level. Setting it keeps the world position.
---@field root Transform The topmost transform of this hierarchy. (read-only)
---@field childCount integer The number of children. (read-only)
Transform = {}

---Moves this object under a parent (nil: the top level); with `worldPositionStays` false the local position, rotation and scale are kept instead of the world ones.
---@param parent Transform
---@overload fun(parent: Transform, worldPositionStays: boolean)
function Transform:SetParent(parent) end

---The child at a 0-based index, or nil.
---@param index integer
---@return Transform
function Transform:GetChild(index) end

---The place among the parent's children, from 0.
---@return integer
function Transform:GetSiblingIndex() end

---Moves it to a place among the parent's children.
---@param index integer
function Transform:SetSiblingIndex(index) end

---Moves it first among the parent's children.
function Transform:SetAsFirstSibling() end

---Moves it last among the parent's children.
function Transform:SetAsLastSibling() end

---Whether it is the other transform or below it.
---@param other Transform
---@return boolean
function Transform:IsChildOf(other) end

---The descendant at a "a/b" path of child names, or nil.
---@param path string
---@return Transform
function Transform:Find(path) end

---A local point in world space.
---@param position Vector3
---@return Vector3
function Transform:TransformPoint(position) end

---A world point in local space.
---@param position Vector3
---@return Vector3
function Transform:InverseTransformPoint(position) end

---A walker on a UI image.
---@class UICharacter : Behaviour
---@field anim UISpriteAnimation The body.
---@field character CharacterData The sprite sheet.
---@field status integer The facing (UICharacter.Status).
---@field onFinish fun() Called when a move ends.
---@field IsMoving boolean A move is under way. (read-only)
---@field Direction integer The facing as a number; writing turns the walker.
UICharacter = {}

---Takes a sheet and shows the strip of the current facing.
---@param data CharacterData
function UICharacter:InitData(data) end

---The facing for a direction.
---@param dir Vector3
---@return integer
function UICharacter:CalculateStatus(dir) end

---Turns the walker.
---@param val integer
function UICharacter:SetStatus(val) end

---Walks straight to a point, in units per second.
---@param target Vector3
---@param speed number
function UICharacter:MoveTo(target, speed) end

---Ends the move without onFinish.
function UICharacter:Stop() end

---@enum UICharacter.Status
UICharacter.Status = {
  Down = 0,
  Left = 1,
  Right = 2,
  Up = 3,
}

---Sizes a panel to the sum of its listed children's sizes.
---@class UIContentSize : Behaviour
---@field targetRect RectTransform The panel sized.
---@field childRect RectTransform[] The children summed; inactive ones do not count.
---@field heigthOffset number Added to the summed height.
---@field widthOffset number Added to the summed width.
---@field elideWidth boolean Also set the width.
---@field firstHight number The least height when elideFirst is set.
---@field elideFirst boolean Apply firstHight as the least height.
UIContentSize = {}

---Adds a child to the sum.
---@param rect RectTransform
function UIContentSize:AddRect(rect) end

---Sizes the panel to the sum.
function UIContentSize:Caculate() end

---Back to the panel it started with, and no offsets.
function UIContentSize:Resetting() end

---Calls a script function once, after a delay in unscaled seconds.
---@class UIDelayCall : Behaviour
---@field onFinish function Called when the delay ran out: onFinish(data).
---@field delayTime number Seconds left, counted in unscaled time.
---@field data any Any value, handed to the call.
UIDelayCall = {}

---Finds the countdown on the object (of a transform or component) or adds one; enables it.
---@param go SceneObject
---@return UIDelayCall
---@overload fun(trans: Transform): UIDelayCall
---@overload fun(com: Component): UIDelayCall
function UIDelayCall.Get(go) end

---Puts its object's canvas (or its renderers) at a chosen drawing order.
---@class UIDepth : Behaviour
---@field order integer The drawing order.
---@field isUI boolean Sets the canvas (true) or the renderers (false).
UIDepth = {}

---Applies the order now.
function UIDepth:Apply() end

---A dropdown for the scripts: staged options, a selection handler and an item decorator.
---@class UIDropdown : Behaviour
---@field func function The selection handler, called with the chosen index (0-based).
---@field mDropdown Dropdown The dropdown on the same object. (read-only)
UIDropdown = {}

---Stages an option (the sprite may be nil).
---@param text string
---@param sprite Sprite
function UIDropdown:AddOption(text, sprite) end

---Removes the first staged option with this text.
---@param text string
function UIDropdown:RemoveOption(text) end

---Empties the staged options and the dropdown's.
function UIDropdown:Clear() end

---Gives the dropdown the staged options.
function UIDropdown:Refresh() end

---Sets the selection handler and the item decorator (or nil).
---@param func function
---@param brocast function
function UIDropdown:AddEvent(func, brocast) end

---Chooses an option (0-based) and reports it once.
---@param index integer
function UIDropdown:ShowDropItem(index) end

---A fog layer over a UI image that scripts clear with a soft round brush.
---@class UIFogImage : Behaviour
---@field radius integer Inner brush radius in texture pixels: fully cleared.
---@field alpha integer Outer brush radius: the soft edge runs from radius to here.
UIFogImage = {}

---Takes the image's sprite (first call) and shows a fresh copy of it.
function UIFogImage:Init() end

---Clears the fog around a point of the image, from its centre.
---@param pos Vector2
function UIFogImage:SetPixel(pos) end

---The fog's alpha at a point of the image (1 before Init).
---@param pos Vector2
---@return number
function UIFogImage:GetPixelAlpha(pos) end

---Every pixel of the fog, rows from the bottom.
---@return Color[]
function UIFogImage:GetPixels() end

---Replaces every pixel of the fog (as GetPixels gave them); a wrong count changes nothing.
---@param colors Color[]
function UIFogImage:SetPixels(colors) end

---Keeps its object at another object's position plus an offset (x and y; its own z stays).
---@class UIFollower : Behaviour
---@field follow Transform The transform followed; nothing moves while it is unset.
---@field offset Vector3 Added to the followed world position.
UIFollower = {}

---A full-screen dimming image with a rectangular hole that can shrink onto its target.
---@class UIHollowMask : Behaviour
---@field ANIM_TIME number Seconds the hole takes to shrink onto its target. (read-only)
UIHollowMask = {}

---Sets the hole (UI units from the screen centre) and shows it at once; pivot 1 measures y from the top edge, -1 from the bottom one.
---@param x number
---@param y number
---@param w number
---@param h number
---@param pivot number
---@overload fun(trans: RectTransform, pivot: number)
function UIHollowMask:Set(x, y, w, h, pivot) end

---Shrinks the hole from the whole screen onto the set rectangle.
function UIHollowMask:Play() end

---Steps a raw image's UV rectangle across one row of a sprite sheet.
---@class UIImageAnimation : Behaviour
---@field texture Texture The sprite sheet; writing calls RebuildTexture.
---@field hCount integer Columns: frames of one pass; writing calls RebuildAll.
---@field vCount integer Rows of the sheet; writing calls RebuildAll.
---@field fps integer Frames per second; writing calls RebuildData.
---@field dir integer The row that plays (0 at the bottom); writing calls RebuildRect.
---@field times integer Passes still to play; -1 forever.
---@field isPlay boolean Playing.
---@field onComplete fun() Called when playing stops after the last pass.
UIImageAnimation = {}

---Plays from column 0.
function UIImageAnimation:Play() end

---Stops.
function UIImageAnimation:Stop() end

---Works out the cell size and the frame time.
function UIImageAnimation:RebuildData() end

---Shows column 0 of the row `dir`.
function UIImageAnimation:RebuildRect() end

---Gives the raw image the sheet and sizes it to one cell.
function UIImageAnimation:RebuildTexture() end

---RebuildData, RebuildRect, RebuildTexture.
function UIImageAnimation:RebuildAll() end

---Moves its rect at a constant speed and wraps it by its own size, for endless backgrounds.
---@class UIInfiniteScroller : Behaviour
---@field speed Vector2 UI units a second: x leftward, y upward.
UIInfiniteScroller = {}

---Starts the movement (enables the component).
function UIInfiniteScroller:Play() end

---Stops the movement (disables the component).
function UIInfiniteScroller:Stop() end

---Shows Sprites/<module>/<sprite>_<language>.png on its image (the English one when missing).
---@class UILanguageImage : Behaviour
---@field module string The folder below "Sprites/".
---@field sprite string The base file name of the picture.
UILanguageImage = {}

---Asks the scripts (lang_mgr.get_one(module, index)) for the text of its label when it starts.
---@class UILanguageSelector : Behaviour
---@field METHOD_NAME string The script function asked for the text. (read-only)
---@field module string The text group passed to the scripts.
---@field index integer The entry number passed to the scripts.
UILanguageSelector = {}

---Shows Textures/<folder>/<name>_<language>.png on its raw image (the English one when missing).
---@class UILanguageTexture : Behaviour
---@field folder string The folder below "Textures/".
---@field name string The base file name of the picture.
UILanguageTexture = {}

---A virtualised list on a scroll view's content: a pool of item views bound to data entries.
---@class UILayout : Behaviour
---@field onCreate fun(a1: SceneObject) Called once for every item view created.
---@field onUpdate fun(a1: SceneObject, a2: integer) Called to bind an item view to a data index (1-based).
---@field padding RectOffset Space between the content's edges and the items.
---@field DataCount integer The number of data entries; writing only stores it.
---@field ItemRenderer SceneObject The item template; a different one rebuilds the pool.
UILayout = {}

---Sets the number of entries and lays out from the first.
---@param val integer
function UILayout:SetDataCount(val) end

---Lays the data out again from the first entry.
function UILayout:InvalidateData() end

---Destroys and recreates the pool of item views.
function UILayout:InvalidateRender() end

---Recomputes the content size now.
function UILayout:InvalidateBounds() end

---Re-binds the views for the current count, keeping the scroll position.
function UILayout:Refresh() end

---Re-binds the views for the current count, back at the first entry.
function UILayout:Rebuild() end

---No entries: every item view inactive.
function UILayout:Clear() end

---One row of item views, scrolling horizontally.
---@class UILayoutHorizontal : UILayout
UILayoutHorizontal = {}

---A grid of rowLimit rows filled column by column, scrolling horizontally.
---@class UILayoutHorizontalTiled : UILayout
UILayoutHorizontalTiled = {}

---One column of item views, scrolling vertically.
---@class UILayoutVertical : UILayout
UILayoutVertical = {}

---A grid of columnLimit columns filled row by row, scrolling vertically.
---@class UILayoutVerticalTiled : UILayout
UILayoutVerticalTiled = {}

---Forwards value changes of the first control on its object (input field, slider, toggle, scroll view, dropdown) to script functions.
---@class UIListener : Behaviour
---@field onChange function Called on every value change: onChange(value, data); the text, a float, a bool, the 2D normalised position or the 0-based index, by control. An input field reports it only when set before start.
---@field onSubmit function Called when an input field ends editing: onSubmit(text, data); only when set before start.
---@field data any Any value, handed to every call.
UIListener = {}

---Finds the listener on the object (of a transform or component) or adds one.
---@param go SceneObject
---@return UIListener
---@overload fun(trans: Transform): UIListener
---@overload fun(com: Component): UIListener
---@overload fun(go: SceneObject, data: any): UIListener
---@overload fun(trans: Transform, data: any): UIListener
---@overload fun(com: Component, data: any): UIListener
function UIListener.Get(go) end

---Undoes the UI scale for objects outside the UI root.
---@class UINativeAdjustor : Behaviour
---@field scale number An extra scale applied on top.
UINativeAdjustor = {}

---Plays the particle systems under its object for a time, then hides the object.
---@class UIParticleAnimation : Behaviour
---@field duration number Seconds of game time before the object is hidden.
---@field isLoop boolean Never hide the object.
---@field onComplete fun(a1: SceneObject) Called with the object after it was hidden.
UIParticleAnimation = {}

---Shows the object, which restarts the timer.
function UIParticleAnimation:Play() end

---Scales the particle systems' original scales.
---@param scale number
function UIParticleAnimation:SetScale(scale) end

---Sizes the main camera so that one art pixel covers ppuScale screen pixels.
---@class UIPixelPerfectCamera : Behaviour
---@field ppuScale integer Screen pixels per art pixel.
---@field pixelsPerUnit integer Art pixels per world unit.
UIPixelPerfectCamera = {}

---The camera's half-height for a screen that many pixels high.
---@param height integer
---@return number
function UIPixelPerfectCamera:SizeFor(height) end

---A scratch-off card: the held pointer clears its cover; onFinish once enough is clear.
---@class UIScrapeImage : Behaviour
---@field padding RectOffset Margins of the texture that do not count towards the cleared share.
---@field radius integer Brush radius in texture pixels.
---@field percent number Share of the counted area (0 to 1) at which onFinish fires.
---@field onStart fun() Called on every press on the card.
---@field onFinish fun() Called once the cleared share reaches percent; the card then stops.
UIScrapeImage = {}

---Brings back the full cover, ready to scratch.
function UIScrapeImage:Reset() end

---Starts scratching under the pointer.
---@param eventData PointerEventData
function UIScrapeImage:OnPointerDown(eventData) end

---Stops scratching.
---@param eventData PointerEventData
function UIScrapeImage:OnPointerUp(eventData) end

---Scales its object for the screen's shape.
---@class UIScreenAdjustor : Behaviour
UIScreenAdjustor = {}

---A slot-machine number roller: spins through random digits and stops on a result.
---@class UIScrollNumber : Behaviour
---@field count integer The number of rows a spin goes through.
---@field time number The spin's duration in seconds.
---@field ease integer An Ease value: the spin's easing.
UIScrollNumber = {}

---Spins and stops on `result`, then calls `callback`.
---@param result string
---@param callback fun()
function UIScrollNumber:Play(result, callback) end

---Back to the single row "-".
function UIScrollNumber:Clear() end

---Turns a horizontal scroll view into a pager of pages as wide as its rect.
---@class UIScrollPage : Behaviour
---@field target ScrollView The scroll view on the same object (found at start).
---@field currentPage integer The page shown, 1-based; setting it moves nothing.
---@field nextPageThreshold number The swipe distance that changes the page.
---@field springStrength number Seconds of every page animation.
---@field offset number Extra distance between pages.
---@field isAbsolute boolean Places pages by their number, not from the drag start.
---@field onBegin fun() Called when a drag begins.
---@field onEnd fun() Called when a drag ends, after the page decision.
---@field onFinish fun(a1: integer) Called with the page number after a page change.
UIScrollPage = {}

---Moves to a page (clamped to the pages there are).
---@param page integer
function UIScrollPage:MoveToPage(page) end

---The drag entry point: a drag begins.
---@param eventdata PointerEventData
function UIScrollPage:OnBeginDrag(eventdata) end

---The drag entry point: a drag ends.
---@param eventdata PointerEventData
function UIScrollPage:OnEndDrag(eventdata) end

---A scroll view whose normalised position the scripts set on one axis.
---@class UIScrollRect : ScrollView
UIScrollRect = {}

---Sets the normalised position (0 to 1) on an axis (0 horizontal, 1 vertical) at once.
---@param value number
---@param axis integer
function UIScrollRect:SetPosition(value, axis) end

---Draws its object just above the nearest canvas among its ancestors.
---@class UISortingOrder : Behaviour
---@field orderInParent integer How far above the ancestor canvas it draws.
UISortingOrder = {}

---Applies the order now.
function UISortingOrder:Reset() end

---Steps through an array of sprites on the UI image of its object.
---@class UISpriteAnimation : Behaviour
---@field sprites Sprite[] The frames in playing order; writing shows the first.
---@field fps integer Frames per second.
---@field isPlay boolean Playing.
---@field isLoop boolean Starts again after the last frame.
---@field isSnap boolean Sizes the picture to each frame's native size.
---@field isDestroyOnFinish boolean Destroys the object when a pass that does not loop ends.
---@field onComplete fun(a1: SceneObject) Called with the own object when a pass that does not loop ends.
---@field Length number Seconds of one pass; 0 without sprites. (read-only)
UISpriteAnimation = {}

---Plays on.
function UISpriteAnimation:Play() end

---Stops; the current frame stays shown.
function UISpriteAnimation:Stop() end

---Takes a new array of frames and shows its first.
---@param sprites Sprite[]
function UISpriteAnimation:SetSprites(sprites) end

---Shows frame 0 of the array.
function UISpriteAnimation:RebuildSprite() end

---Works out the seconds per frame again.
function UISpriteAnimation:RebuildData() end

---RebuildData, then RebuildSprite.
function UISpriteAnimation:RebuildAll() end

---Steps through an array of sprites on the sprite renderer of its object.
---@class UISpriteRenderAnimation : Behaviour
---@field sprites Sprite[] The frames in playing order; writing shows the first.
---@field fps integer Frames per second.
---@field isPlay boolean Playing.
---@field isLoop boolean Starts again after the last frame.
---@field isSnap boolean Sizes the picture to each frame's native size.
---@field isDestroyOnFinish boolean Destroys the object when a pass that does not loop ends.
---@field onComplete fun(a1: SceneObject) Called with the own object when a pass that does not loop ends.
---@field Renderer SpriteRenderer The sprite renderer; nil until first looked up. (read-only)
---@field Alpha number Sets the renderer's alpha (write-only).
UISpriteRenderAnimation = {}

---Plays on.
function UISpriteRenderAnimation:Play() end

---Stops; the current frame stays shown.
function UISpriteRenderAnimation:Stop() end

---Takes a new array of frames and shows its first.
---@param sprites Sprite[]
function UISpriteRenderAnimation:SetSprites(sprites) end

---Shows frame 0 of the array.
function UISpriteRenderAnimation:RebuildSprite() end

---Works out the seconds per frame again.
function UISpriteRenderAnimation:RebuildData() end

---RebuildData, then RebuildSprite.
function UISpriteRenderAnimation:RebuildAll() end

---Shows a picture from a web address or the packed assets on its raw image.
---@class UIStreamImage : Behaviour
---@field path string A web address (with "://") or a path inside the packed assets.
UIStreamImage = {}

---Loads the picture at an http or https address.
---@param url string
function UIStreamImage:LoadURL(url) end

---Loads a picture from the packed assets.
---@param path string
function UIStreamImage:LoadStream(path) end

---Reveals the last `count` characters of its label one per `time` seconds, in a loop.
---@class UITextAnimation : Behaviour
---@field time number Seconds of game time per step.
---@field count integer Characters revealed one by one at the end; 0: the whole text.
UITextAnimation = {}

---A web page shown over the game, with messages from the page routed to named actions.
---@class UIWebView : Behaviour
---@field top integer Margin from the top edge, in pixels.
---@field bottom integer Margin from the bottom edge, in pixels.
---@field left integer Margin from the left edge, in pixels.
---@field right integer Margin from the right edge, in pixels.
UIWebView = {}

---Shows the page view with the current margins.
function UIWebView:Show() end

---Loads a URL in the page view.
---@param url string
function UIWebView:Load(url) end

---Closes the page view.
function UIWebView:Close() end

---Calls a script function of the page with a text.
---@param funName string
---@param msg string
function UIWebView:CallJS(funName, msg) end

---Registers the action for a page message name; the first stays.
---@param name string
---@param action fun(a1: string)
function UIWebView:RegistJS(name, action) end

---Removes the action of a page message name.
---@param name string
---@param action fun(a1: string)
function UIWebView:UnregistJS(name, action) end

---Routes a message from the page to its action.
---@param msg string
function UIWebView:OnJsCall(msg) end

---The helpers the game scripts call most.
---@class Util
---@field LOG_FILE_LIMIT integer The size at which LogFile empties the log file first. (read-only)
---@field NetAvailable boolean Whether the internet is reachable. (read-only)
---@field IsWifi boolean Whether the internet is reached through a local network. (read-only)
Util = {}

---Logs at info level while AppConst.IsLogger is on.
---@param str string
function Util.Log(str) end

---Logs a warning.
---@param str string
function Util.LogWarning(str) end

---Logs an error.
---@param str string
function Util.LogError(str) end

---Adds the text to the on-screen debug log.
---@param str string
function Util.LogUI(str) end

---Appends a line to log.txt in the persistent data folder.
---@param str string
function Util.LogFile(str) end

---The value as an int: fractions round to nearest (halves to even), booleans are 1 and 0, strings must hold a whole number. Errors for other values and out-of-range numbers.
---@param o integer
---@return integer
---@overload fun(o: number): integer
---@overload fun(o: string): integer
---@overload fun(o: boolean): integer
---@overload fun(o: nil): integer
function Util.Int(o) end

---The value as a 64-bit integer, converted as by Int.
---@param o integer
---@return integer
---@overload fun(o: number): integer
---@overload fun(o: string): integer
---@overload fun(o: boolean): integer
---@overload fun(o: nil): integer
function Util.Long(o) end

---The value as a float rounded to 2 decimals; strings may hold any decimal.
---@param o integer
---@return number
---@overload fun(o: number): number
---@overload fun(o: string): number
---@overload fun(o: boolean): number
---@overload fun(o: nil): number
function Util.Float(o) end

---A random int, min <= r < max (min when they are equal).
---@param min integer
---@param max integer
---@return integer
function Util.RandomInt(min, max) end

---A random float, min <= r <= max.
---@param min number
---@param max number
---@return number
function Util.Random(min, max) end

---The text with `insert` placed before the character at `index` (0-based, in code points).
---@param index integer
---@param value string
---@param insert string
---@return string
function Util.StrInsert(index, value, insert) end

---Milliseconds since the Unix epoch.
---@return integer
function Util.GetTime() end

---Milliseconds since the Unix epoch, as a number.
---@return number
function Util.GetTimestamp() end

---The MD5 digest of the text, 32 lowercase hex digits.
---@param source string
---@return string
function Util.MD5(source) end

---The MD5 digest of a file.
---@param file string
---@return string
function Util.MD5File(file) end

---A file's size in bytes.
---@param file string
---@return integer
function Util.GetFileSize(file) end

---A file as UTF-8 text (a byte order mark picks the encoding).
---@param path string
---@return string
function Util.GetFileText(path) end

---Creates the folder and its parents unless it exists.
---@param path string
function Util.CreateFolder(path) end

---The transform at a "a/b" path below a transform, or nil.
---@param trans Transform
---@param subnode string
---@return Transform
function Util.Find(trans, subnode) end

---The object at a "a/b" path below an object or transform, or nil.
---@param go SceneObject
---@param subnode string
---@return SceneObject
---@overload fun(go: Transform, subnode: string): SceneObject
function Util.Child(go, subnode) end

---The object at a "a/b" path below the parent of an object or transform, or nil.
---@param go SceneObject
---@param subnode string
---@return SceneObject
---@overload fun(go: Transform, subnode: string): SceneObject
function Util.Peer(go, subnode) end

---A copy of a template object under a parent, keeping the template's local placement.
---@param parent Transform
---@param template SceneObject
---@return SceneObject
function Util.AddChild(parent, template) end

---Destroys every child of a transform, last first.
---@param go Transform
function Util.ClearChild(go) end

---A screen point in a rect transform's local space, through the main camera; (0, 0) on a miss.
---@param rt RectTransform
---@param pos Vector2
---@return Vector2
function Util.ScreenPointToLocalPoint(rt, pos) end

---The same as ScreenPointToLocalPoint.
---@param parent RectTransform
---@param pos Vector2
---@return Vector2
function Util.ScreenPointToLocal(parent, pos) end

---The world point (x, y) where a screen point meets a rect transform's plane.
---@param parent RectTransform
---@param pos Vector2
---@return Vector2
function Util.ScreenPointToWorld(parent, pos) end

---A full collection of the script state, then every loaded asset nothing references is unloaded.
function Util.ClearMemory() end

---A full collection of the script state.
function Util.CollectGarbage() end

---Plays a full-screen movie from the streaming assets.
---@param name string
function Util.PlayMovie(name) end

---Would copy text to the clipboard, which is not reachable here.
---@param text string
function Util.CopyText(text) end

---Plays the object's armature animation (with a count, then calls `callback` once when that play completes).
---@param go SceneObject
---@overload fun(go: SceneObject, times: integer, callback: fun())
function Util.PlayDragonBones(go) end

---Stops the object's armature.
---@param go SceneObject
function Util.StopDragonBones(go) end

---Calls the script function of that global or dotted name, when there is one.
---@param name string
function Util.CallLuaFunction(name) end

---Drops the skeleton data registered under a name.
---@param name string
function Util.RemoveDragonBones(name) end

---Children in a column, top to bottom.
---@class VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
VerticalLayoutGroup = {}

---@enum VerticalWrapMode
VerticalWrapMode = {
  Truncate = 0,
  Overflow = 1,
}

---A 2D follow camera that drives the main camera each late update.
---@class VirtualCamera2D : Behaviour
---@field follow Transform The transform followed; nil: the camera stays.
---@field orthographicSize number Half the visible height in world units.
VirtualCamera2D = {}

---Follows target from now on.
---@param target Transform
function VirtualCamera2D:SetFollow(target) end

---Sets half the visible height.
---@param size number
function VirtualCamera2D:SetOrthographicSize(size) end

