#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
struct Row
{
  int Code;
  int Enumerator;
  char const *Text; // null: the code has no text of its own
};

// Every code with its enumerator and its exact text, as users and support
// know them (spelling, leading blanks and line breaks included).
Row const Table[] = {
    {0, kvx::KVX_SUCCESS, "All is Good"},
    {1, kvx::KVX_FAILURE, "Process Failed"},
    {2, kvx::KVX_INIT_CAMERA_GRAPH_ERROR, "Camera Initialization Error"},
    {3, kvx::KVX_FILE_NOT_FOUND, "File Not Found"},
    {4, kvx::KVX_UNABLE_TO_CREATE_MESH, "Unable To Create Mesh"},
    {5, kvx::KVX_UNABLE_TO_LOCK_VERTEX_BUFFER, "Unable to lock vertex Buffer"},
    {6, kvx::KVX_UNABLE_TO_LOCK_INDEX_BUFFER, "Unable to lock index buffer"},
    {7, kvx::KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER, "Unable to unlock index buffer"},
    {8, kvx::KVX_UNABLE_TO_WRITE_MESH_TO_DISK, "Unable To write mesh to disk."},
    {9, kvx::KVX_TOO_MANY_SPOTS_FOUND,
     "Too many spots found. This is generally an indication of a lighting environment in which it "
     "is difficult to distinguish between the room's background lighting and the spots from the "
     "projector. It may also be an indication that the gain of the camera is much too large (so "
     "that the entire image is saturated), or much too small (so that everything looks nearly "
     "black). Please look in the Camera Wizard to remedy this problem."},
    {10, kvx::KVX_TOO_FEW_SPOTS_FOUND,
     "Too few spots found. The system is struggling to detect the projector on the wall. Please "
     "check to make sure the camera is in focus and that the gain is high enough. Please all make "
     "sure that the room lights (or sunlight) are not as bright as the spots on the screen. Please "
     "do your best to correct the problem and restart calibration."},
    {11, kvx::KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS,
     "Unable to find a grid from the spots. This is an indication of poor lighting conditions in "
     "the room. Please try to turn the room light down, or adjust the gain on the camera."},
    {12, kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION,
     "Could not find a bright region. Please check the gain on the camera or make sure there is "
     "not a light source that is the same brightness of the projectors. Also, please make sure "
     "that the camera is not over-saturated or has a small gain."},
    {13, kvx::KVX_BRIGHT_REGION_EXTENDS_PAST_CAMERA,
     " Please move the camera. The projector is not entirely in view."},
    {14, kvx::KVX_BRIGHT_REGION_RATIO_TOO_BIG,
     "The width/height ratio appears tremendously skewed for the bright region. Please check the "
     "gain on the camera and make sure the room lights are not too strong."},
    {15, kvx::KVX_INSUFFICIENT_BRIGHT_DARK_CONTRAST,
     "Insufficient Camera Contrast. Please adjust the Gain on the Camera from the Camera Setup "
     "Wizard, or change the ambient lighting. Right now the gain is too low to distinguish dark "
     "regions from bright regions."},
    {16, kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND,
     "Insufficient Camera Contrast. The dark areas are about as bright as bright areas. Please "
     "adjust the gain on the camera from the Camera Setup Wizard, or change the ambient lighting. "
     "Right now the gain is too low to distinguish bright regions from the background."},
    {17, kvx::KVX_ONE_COLOR_MUCH_BRIGHTER,
     "One Color Channel is much brighter than the rest. Color wheel artifact?"},
    {18, kvx::KVX_COLOR_CHANNELS_TOO_DARK,
     "We were expecting the colors to be brighter. Please turn up the gain on the camera using the "
     "Camera Setup Wizard. If changing the camera gain is not possible, you may change the 'Camera "
     "Dynamic Range Threshold' in the Advanced Options menu."},
    {19, kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL, nullptr},
    {20, kvx::KVX_FAILED_TO_FIND_PREDICTED_SPOTS,
     "We did not find enough of the predicted spots where they should be."},
    {21, kvx::KVX_KEYSTONE_CORNERS_NOT_INITIALIZED, "Keystone Corners not Initialized"},
    {22, kvx::KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM,
     "No Keystone Correction was found from the parameters."},
    {23, kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, "Unable to open file for writing."},
    {24, kvx::KVX_FILE_NOT_FORMATTED_PROPERLY, "Unable to parse file properly."},
    {25, kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING, "Unable to open file for reading."},
    {26, kvx::KVX_BACK_CAMERA_TOO_FEW_POINTS, "Need at least 3 spots to find a warping"},
    {27, kvx::KVX_FAILED_TO_UPDATE_BACK_CAMERA,
     "Need non-degenerate arrangement of spots to find back camera warping."},
    {28, kvx::KVX_SERIAL_READER_NO_MORE_FILES,
     "Serial Reader has no more files to read, but one was requested."},
    {29, kvx::KVX_UNABLE_TO_INITIALIZE_CANON,
     "Could not initialize the Canon camera. The camera may no longer be powered, the USB cable "
     "may be unplugged, or the camera may be in use by another program. It is also possible that "
     "the camera has frozen. Please remove all power from the camera (including the battery). "
     "Then, restore power to the camera."},
    {30, kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO,
     "The Canon camera did not succeed in taking a picture. The camera may no longer be powered, "
     "the USB cable may be unplugged, or the camera may be in use by another program. It is also "
     "possible that the camera has frozen. Please remove all power from the camera (including the "
     "battery). Then, restore power to the camera."},
    {31, kvx::KVX_CANON_NOT_IN_MANUAL_SHOOTING_MODE,
     "The Canon camera is not in Manual Shooting Mode. Please move the dial on the camera to "
     "Manual."},
    {32, kvx::KVX_CANON_NOT_IN_MANUAL_FOCUS_MODE,
     "The Canon camera must be in Manual Focus Mode. There is a slider on the lens that can be "
     "moved from AF to MF. Please do so."},
    {33, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE,
     "Error getting information from the Canon Camera. Try restarting Softmerge."},
    {34, kvx::KVX_CANON_WRONG_ALLOCATED_PROPERTY_SIZE,
     "The Canon Camera returns unexpected data to the computer. You might try turning the camera "
     "on and off and unplugging and then re-plugging in the USB cable."},
    {35, kvx::KVX_CANON_CANNOT_SET_PROPERTY_DATA,
     "Error setting information to the Canon Camera. You might try turning the camera on and off "
     "and unplugging and then re-plugging in the USB cable."},
    {36, kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA,
     "Error getting information to the Canon Camera. You might try turning the camera on and off "
     "and unplugging and then re-plugging in the USB cable."},
    {37, kvx::KVX_CANON_COULD_NOT_LOCK,
     "The Canon Camera returned unexpected data to the computer. You might try turning the camera "
     "on and off and unplugging and then re-plugging in the USB cable."},
    {38, kvx::KVX_LOST_CONNECTION_TO_CANON_CAMERA,
     "Lost the connection to a Canon Camera. The camera may no longer be powered, the USB cable "
     "may be unplugged, or the camera may be in use by another program. It is also possible that "
     "the camera has frozen. Please remove all power from the camera (including the battery). "
     "Then, restore power to the camera."},
    {39, kvx::KVX_NO_CANON_CAMERA_FOUND, "Did Not Find a Canon Camera."},
    {40, kvx::KVX_CANON_WRITE_FAILURE, "Was unable to get the picture from the Canon."},
    {41, kvx::KVX_NULL_CAMERA, "Unable to find a usable camera."},
    {42, kvx::KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA,
     "No Camera Found. Please check to make sure the camera is plugged in. Also, check to make "
     "sure another program is not using the camera. You can verify the camera connection using the "
     "Camera Setup Wizard."},
    {43, kvx::KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS,
     "There is not a specified projector address for each display. Please correct."},
    {44, kvx::KVX_FAILURE_TO_CONVERGE_ON_COLOR,
     "The algorithm to calibrate color did not converge."},
    {45, kvx::KVX_SET_PROJECTOR_VALUE_TOO_SMALL, "Projector value too small"},
    {46, kvx::KVX_LIGHT_BULB_DIM, "A light bulb looks dim"},
    {47, kvx::KVX_CANNOT_CONNECT_TO_NETWORK_ID, "Cannot connect to network address"},
    {48, kvx::KVX_MAX_REACHED, "Maximum value reached, cannot increase more"},
    {49, kvx::KVX_MIN_REACHED, "Minimum value reached, cannot decrease more"},
    {50, kvx::KVX_NOT_IMPLEMENTED, "The programmer called a function that is not implemented."},
    {51, kvx::KVX_FAILED_TO_BARELY_SATURATE_CAMERA,
     "Was unable to change the camera gain to barely saturate the camera."},
    {52, kvx::KVX_FAILED_TO_BARELY_UNSATURATE_CAMERA,
     "Was unable to change the camera gain to barely unsaturate the camera."},
    {53, kvx::KVX_FAILED_TO_CONVERGE_ON_INTENSITIES,
     "The algorithm to correct intensities did not converge."},
    {54, kvx::KVX_CANNOT_READ_CALIBRATION_INFO_FROM_DISK,
     "Cannot read calibration information from disk because the calibration information does not "
     "appear to be on the disk."},
    {55, kvx::KVX_ID_TOO_BIG, "The ID you selected was too large."},
    {56, kvx::KVX_ID_TOO_SMALL, "The ID you selected was too small."},
    {65, kvx::KVX_WRONG_NUMBER_OF_WARP_ENGINE_CONNECTIONS,
     "There is not a specified address for each warp engine. Please correct."},
    {66, kvx::KVX_NOT_SUPPOSED_TO_REACH_CODE,
     "Programmer Error. Reached a place in the code that should not be reached."},
    {67, kvx::KVX_DID_NOT_SET_CAMERA_SPACE_CORNERS,
     "The Camera Space Corners were supposed to be set, but they were not."},
    {68, kvx::KVX_UNABLE_TO_SET_CAMERA_SPACE_CORNERS_FROM_INPUT_SPACE_CORNERS,
     "The Fill Region points you selected are outside the projectors being calibrated. Please "
     "reselect those points."},
    {69, kvx::KVX_UNABLE_TO_READ_INPUT_SPACE_CORNERS,
     "Unable to read fill region points from a file."},
    {70, kvx::KVX_UNABLE_TO_READ_CAMERA_SPACE_CORNERS,
     "Unable to read fill region points from the view of the camera from a file."},
    {71, kvx::KVX_UNABLE_TO_FIND_CORNERS_OF_BRIGHT_REGION,
     "Unable to read find the corners of the displayed region."},
    {72, kvx::KVX_UNABLE_TO_FIND_CORNERS_OF_MESH,
     "Unable to find the extrapolated corners of the displayed region."},
    {73, kvx::KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM,
     "Programmer Error. No Camera to Screen Transform was specified."},
    {74, kvx::KVX_RATIO_OF_SCREEN_NOT_SET,
     "The desired ratio of the resulting screen was not set."},
    {75, kvx::KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP,
     "For An Articulated Screen there must be at least 2 points in the x- and y- direction. These "
     "points define the boundary of 1 screen."},
    {76, kvx::KVX_INFORMATION_CONFLICTS_FOR_ARTICULATED_WARP,
     "You provided a number of points to the define the boundary of the articulated screen. But, "
     "you provided a different number of correspondences for the Camera."},
    {78, kvx::KVX_FAILED_TO_CREATE_THREAD, "Tried to Spawn a new thread and failed"},
    {79, kvx::KVX_WAITED_TOO_LONG_FOR_THREAD, "The process took too long to complete."},
    {80, kvx::KVX_THREAD_NOT_FINISHED, "The process is still going."},
    {81, kvx::KVX_FAILED_TO_TRY_TO_WAIT_FOR_THREADS,
     "For some reason, we failed trying to wait for the process to end."},
    {82, kvx::KVX_ALREADY_SPAWNED_A_NEW_THREAD, nullptr},
    {83, kvx::KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA,
     "When using multiple cameras, the cameras must overlap sufficiently to transfer information. "
     "The current setup does not allow that process to occur. Please make sure that for every pair "
     "of adjacent cameras, an entire projector is visible by both."},
    {84, kvx::KVX_DID_NOT_SET_CAMERA_SPACE_CONTROL_POINTS,
     "The Camera Space Control Points were supposed to be set, but they were not."},
    {85, kvx::KVX_UNABLE_TO_SET_INPUT_SPACE_CONTROL_POINTS,
     "The control points you selected are outside the projectors being calibrated. Please reselect "
     "those points."},
    {86, kvx::KVX_DID_NOT_ACHIEVE_TOLERANCE,
     "An algorithm failed to achieve its desired tolerance."},
    {87, kvx::KVX_UNABLE_TO_CREATE_WARPING_HARDWARE_OBJECT,
     "Unable to create an interface to the warping hardware.  Please make sure you have a line of "
     "the form OutputRepresentation = XX in the Initialization file, where XX is the appropriate "
     "code for your warping hardware."},
    {88, kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR,
     "The Update Function on the simulator is not set. This typically means you are using the "
     "wrong display with the Camera Simulator."},
    {89, kvx::KVX_FAILED_TO_ALLOCATE_MEMORY,
     "The program was unable to allocate more memory. Your computer likely has insufficient "
     "memory."},
    {90, kvx::KVX_NO_NETWORKED_MACHINES_SPECIFIED,
     "You must specify networked DNS addresses with using multiple computers."},
    {92, kvx::KVX_CAVESCREEN_WALL_NOT_USED,
     "One of the walls on the cavescreen was not used. Unable to find boundary of a cavescreen "
     "wall."},
    {93, kvx::KVX_ADJACENT_PROJECTORS_NOT_SEEN_BY_ANY_CAMERA,
     "Two adjacent projectors were not seen by any camera.  Please reposition the cameras and "
     "recalibrate."},
    {94, kvx::KVX_CONNECTIVITY_GRAPH_NOT_SET,
     "This Functionality requires connectivity information which is not available without "
     "calibrating, or redefining the fill region."},
    {95, kvx::KVX_UNKNOWN_FILE_EXTENSION, "Did not recognize the file extension."},
    {96, kvx::KVX_UNKNOWN_NUMBER_OF_PROJECTORS_PER_CAVE_WALL,
     "The number of projectors per wall is not recognized."},
    {97, kvx::KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY,
     "There is not enough information to form the adjacency information of the projectors."},
    {98, kvx::KVX_CAVESCREEN_PARAMETERS_NOT_SET,
     "The cave screen parameters are not defined properly. Please step through the calibration "
     "setup wizard for a cave screen one more time."},
    {99, kvx::KVX_EMULATOR_WRONG_NUMBER_OF_ORIGINAL_CAMERA_IMAGES,
     "You set the wrong number of original camera images for the emulator"},
    {100, kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE,
     "Unable to read numbers from calibration data saved on file. Please check or redo "
     "calibration."},
    {101, kvx::KVX_UNABLE_TO_DELETE_FILE,
     "Unable to delete the old version of a temporary file.  This probably means that someone else "
     "is accessing the file."},
    {102, kvx::KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION,
     "No method was specified for connecting to remote computers."},
    {103, kvx::KVX_TOO_MANY_ELEMENTS,
     "Too many elements for the array size -- typically means reached MAX_SHORT or something like "
     "that."},
    {104, kvx::KVX_COULD_NOT_CONNECT_TO_SOCKET, "Could not connect to socket."},
    {105, kvx::KVX_NO_RESPONSE_ON_SOCKET, "Could not get response on socket."},
    {106, kvx::KVX_SOCKET_ERROR_IN_COMMAND, "Error in command using socket to remote computer."},
    {107, kvx::KVX_SOCKET_BAD_RESPONSE, "Unexpected response from socket to remote computer."},
    {108, kvx::KVX_GDI_PLUS_NOT_INITIALIZED, "Gdiplus is not initialized."},
    {109, kvx::KVX_ENCODER_NOT_FOUND, "Encoder for writing image was not found."},
    {110, kvx::KVX_ACCESS_DENIED_IN_WRITING_FILE, "Access denied in writing file."},
    {111, kvx::KVX_COULD_NOT_FIND_FILE_EXTENSION, "The file did not seem to have an extension."},
    {112, kvx::KVX_UNABLE_TO_WRITE_IMAGE_FILE,
     "Was not able to write an image file with unknown error."},
    {113, kvx::KVX_FAILED_TO_READ_IMAGE, "Was not able to read an image file."},
    {114, kvx::KVX_FAILED_TO_CONNECT_TO_RELAY, "Could not connect to relay controller."},
    {115, kvx::KVX_NO_INTERSECTIONS_FOUND,
     "Could not find an intersection from the camera to the point specified. Programmer Error."},
    {116, kvx::KVX_REGION_CENTER_NOT_FOUND,
     "Could not find the center of the region in the search area"},
    {117, kvx::KVX_REGION_NOT_FOUND_IN_IMAGE, "Did not find the searched for region in the image."},
    {118, kvx::KVX_DATATON_NEED_MORE_PROJECTOR_OVERLAP,
     "Not enough projector overlap for pre-split movie content."},
    {119, kvx::KVX_DATATON_FAILED_TO_CREATE_AND_OPEN_MESH_FILE,
     "Failed to create and open mesh file for dataton warp."},
    {120, kvx::KVX_DATATON_DID_NOT_SPECIFY_WATCHOUT_SRC_DEST_IN_INITFILE,
     "You did not specify a src and dest dataton production file in the INIT file in the HKT "
     "directory."},
    {121, kvx::KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED,
     "A command to input quorvane mesh warp files to dataton production files failed."},
    {122, kvx::KVX_UNABLE_TO_CREATE_HARDWARE_WARP,
     "Warp generation for the external warping hardware did not succeed."},
    {123, kvx::KVX_UNABLE_TO_INITIALIZE_WARPING_HARDWARE,
     "The warping hardware could not be initialized."},
    {124, kvx::KVX_UNABLE_TO_ENABLE_HARDWARE_WARP,
     "The warp map on the external warping hardware could not be turned on."},
    {125, kvx::KVX_WHITEHORSE_ERROR, "WhiteHorse subsystem failed."},
    {126, kvx::KVX_WHITEHORSE_RPC_ERROR, "WhiteHorse RPC call failed."},
    {127, kvx::KVX_WHITEHORSE_EMBEDDED_ERROR,
     "WhiteHorse warping hardware returned embedded failure code."},
    {128, kvx::KVX_WHITEHORSE_DEVICENAME_FORMAT_ERROR,
     "Device name string format incorrect for WhiteHorse warping hardware."},
    {129, kvx::KVX_WHITEHORSE_UNKNOWN_OUTPUT_RESOLUTION,
     "Unknown output resolution for WhiteHorse warping hardware."},
    {130, kvx::KVX_DATATON_EACH_DISPLAY_SHOULD_HAVE_A_MESH,
     "Each display should have a mesh warp."},
    {131, kvx::KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS,
     "Please specify content resolution and overlaps."},
    {132, kvx::KVX_DATATON_UNEQUAL_DISPLAY_RESOLUTIONS,
     "Each display should have the same resolution."},
    {133, kvx::KVX_DATATON_OVERLAP_IS_NEGATIVE, "The overlap calculated is negative or incorrect."},
    {134, kvx::KVX_FAILED_TO_RUN_EXECUTABLE, "Failed to run an executable."},
    {135, kvx::KVX_COULD_NOT_FIND_IDENTITY_WARP_FOR_UPLOAD,
     "Could not find an identity warp to upload. Please ask Quorvane Display to provide one."},
    {136, kvx::KVX_COULD_NOT_OPEN_SERIAL_PORT, "Could not open serial port."},
    {137, kvx::KVX_DID_NOT_GET_EXPECTED_RESPONSE, "Did not get expected response from hardware."},
    {138, kvx::KVX_FAILED_TO_SEND_DATA, "Failed to send data to hardware."},
    {139, kvx::KVX_NO_SERIAL_PORT_SET, "No Serial Port has been chosen or initialized."},
    {140, kvx::KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS,
     "Serial Port sent the wrong number of characters to the device."},
    {141, kvx::KVX_SERIAL_COMMUNICATION_NOT_SUPPORTED,
     "Device Does not support Serial communications"},
    {142, kvx::KVX_TCP_COMMUNICATION_NOT_SUPPORTED, "Device Does not support TCP communications"},
    {143, kvx::KVX_UNKNOWN_COMMUNICATION_TYPE,
     "Device Does not know about communication type Requested, and it is not supported."},
    {144, kvx::KVX_WAITED_TOO_LONG, "Waited too long for the device to respond."},
    {145, kvx::KVX_COMMUNICATION_PORT_NOT_SET, "Communications address not set"},
    {146, kvx::KVX_COMMUNICATION_PARAMETERS_NOT_SET, "A parameter is not set"},
    {147, kvx::KVX_UNABLE_TO_OPEN_COMMUNICATION, "Unable to open communications to the device."},
    {148, kvx::KVX_NO_BYTES_RECEIVED, "A command received no response."},
    {149, kvx::KVX_INVALID_PARAMETERS, "Invalid parameter."},
    {150, kvx::KVX_MINIMIZATION_PARAMETER_NOT_SET, nullptr},
    {151, kvx::KVX_DOTNET_REMOTING_ERROR, "Could not retrieve remote object suing .NET remoting."},
    {152, kvx::KVX_NETLIB_DISPLAY_NOT_STARTED_ERROR, "The NetDisplay has not been started."},
    {153, kvx::KVX_NETLIB_IO_ERROR, "Could not perform remote IO operation."},
    {154, kvx::KVX_UNABLE_TO_COPY_FILE, "Could not copy file."},
    {155, kvx::KVX_CHROMIUM_FAILED_TO_START_MOTHERSHIP, "Failed to start the mothership process."},
    {156, kvx::KVX_CHROMIUM_FAILED_TO_START_CRSERVER,
     "Failed to start remote Crhomium server 'crserver'."},
    {157, kvx::KVX_CHROMIUM_FAILED_TO_CREATE_WARP,
     "Failed to generate and distribute a Chromium warp."},
    {158, kvx::KVX_CHROMIUM_FAILED_TO_KILL_PROCESS, "Failed to kill old Chromium process."},
    {159, kvx::KVX_CHROMIUM_FAILED_TO_START_CRAPPFAKER,
     "Failed to start the Chromium CRAppFaker process."},
    {160, kvx::KVX_COULD_NOT_DECREASE_ERROR_FURTHER,
     "The numerical iteration was unable to decrease the error further, but had not yet met the "
     "convergence criteria."},
    {161, kvx::KVX_BAD_PARSE, "Failed to Parse Input File Correctly."},
    {162, kvx::KVX_GLOBAL_FRUSTUM_NOT_INITIALIZED,
     "The global frustum view has not been initialized."},
    {163, kvx::KVX_FRUSTUM_NOT_INITIALIZED, "The frustum view has not been initialized."},
    {164, kvx::KVX_FRUSTUM_SUBSECTION_INVALID_PARENT,
     "The panret frustum is invalid for this subview ( the global frustum seems to have changed "
     "since this subview was created )."},
    {165, kvx::KVX_SCREEN_MODEL_NOT_INITIALIZED, "The ScreenModel is not initialized yet."},
    {166, kvx::KVX_FRUSTUM_POINT_NOT_IN_FRONT,
     "The specified point is not in front of the frustum plane."},
    {167, kvx::KVX_FRUSTUM_NO_POINTS_USED_IN_MESH,
     "There are no points in hte mesh able to be used for creating a frustum."},
    {168, kvx::KVX_VARIABLE_NOT_ARRAY_TYPE,
     "The VariableInfo object does not represent an Array type."},
    {169, kvx::KVX_INDEX_OUT_OF_RANGE, "The index is out of range."},
    {170, kvx::KVX_UNKNOWN_VARIABLE_TYPE, "The VariableInfo data type is unknown."},
    {171, kvx::KVX_UNABLE_TO_ALLOCATE_MEMORY, "Failed to allocate memory."},
    {172, kvx::KVX_UNABLE_TO_FORCE_CONNECTIVITY, "Failed to force SpatialConnectivity"},
    {173, kvx::KVX_UNABLE_TO_RE_ADD_NEIGHBOR,
     "Failed to Re-Add the SpatialConnectivity neighbor information."},
    {174, kvx::KVX_UNABLE_TO_ADD_NEIGHBOR,
     "Faield to add neighbor information to SpatialConnectivity."},
    {175, kvx::KVX_INCONSISTENT_CONNECTIVITY_INFERRED,
     "Failed to infer consistent connectivity information."},
    {176, kvx::KVX_UNABLE_TO_WRITE_CONNECTIVITY, "Failed to write SpatialConnectivity."},
    {177, kvx::KVX_UNABLE_TO_READ_CONNECTIVITY, "Failed to read SpatialConnectivity."},
    {178, kvx::KVX_UNABLE_TO_WRITE_TO_STREAM, "Failed to write object to stream."},
    {179, kvx::KVX_UNABLE_TO_READ_FROM_STREAM, "Failed to read object from stream."},
    {180, kvx::KVX_UNABLE_TO_CREATE_CONNECTIVITY, "Failed to create connectiviry."},
    {181, kvx::KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA,
     "Projector Neighbor Pair not seen by single camera"},
    {182, kvx::KVX_UNSUPPORTED_FUNCTION_CALL,
     "Function call not supported in class version selected"},
    {183, kvx::KVX_COMMAND_TIMEOUT, "Command timed out"},
    {184, kvx::KVX_MISMATCHED_CAMERA_COUNT, "Fewer cameras are detected than have been requested"},
    {185, kvx::KVX_UNABLE_TO_INSTANTIATE_ACTIVEX_CONTROL,
     "Unable to instantiate an ActiveX Control for the Camera\r\nActiveX DLLs require "
     "pre-registration. To repair, please run the software setup script"},
    {186, kvx::KVX_UNABLE_TO_SET_ACTIVEX_CONTROL_PARAMETERS,
     "Unable to set parameters in ActiveX Camera Control"},
    {187, kvx::KVX_UNABLE_TO_TAKE_PTZ_PICTURE, "Unable to take and store PTZ Picture"},
    {188, kvx::KVX_PTZ_CAMERA_NOT_RECOGNIZED,
     "PTZ Camera not found, Possible Causes: Unsupported type, Misconfigured IP address, Not "
     "powered or Not attached"},
    {189, kvx::KVX_INVALID_SERVER_RESPONSE,
     "Server returned invalid response to a command request"},
    {190, kvx::KVX_CONNECTION_CLOSED, "Connection to Server is closed, Server is not active"},
    {191, kvx::KVX_IP_ADDRESS_NOT_SPECIFIED, "IP Address for camera has not been specified"},
    {192, kvx::KVX_UNABLE_TO_INITIALIZE_PAN_TILT_UNIT,
     "Unable to initialize Pan/Tilt Unit, response not recognized"},
    {193, kvx::KVX_PAN_VALUE_OUT_OF_RANGE,
     "Requested PAN value outside of mechanical range, command rejected"},
    {194, kvx::KVX_TILT_VALUE_OUT_OF_RANGE,
     "Requested TILT value outside of mechanical range, command rejected"},
    {195, kvx::KVX_INVALID_RESPONSE, "Invalid or unexpected response received"},
    {196, kvx::KVX_ITERATIONS_EXCEEDED_LIMIT,
     "Iteration count exceeded maximum iteration threshold, computation clipped."},
    {197, kvx::KVX_UNABLE_TO_GET_REGISTRY_VALUE,
     "Unable to get registry value from operating system."},
    {198, kvx::KVX_UNABLE_TO_LOAD_VYR_LIBRARY,
     "Unable to load the library for communicating to the VYR projectors."},
    {199, kvx::KVX_INITIALIZATION_SUCCEEDED, "Initialization Succeeded"},
    {200, kvx::KVX_TOO_MANY_REGIONS,
     "The Region Finder found so many regions that it is unable to handle them all. This is a "
     "strong indication of poor lighting conditions. If the room is bright, please turn down the "
     "lights in the room. If the room is dark, please a small amount of background light."},
    {201, kvx::KVX_LAMP_OFF, nullptr},
    {202, kvx::KVX_UNABLE_TO_CONNECT_TO_PROJECTOR, "Unable to connect to Projector"},
    {203, kvx::KVX_UNABLE_TO_LOAD_DLLS, "Unable to load DLLs required for operation"},
    {204, kvx::KVX_ERROR_WRITING_TO_PROJECTOR, "Unable to Display Image on Projector"},
    {205, kvx::KVX_VYR_GENERIC_ERROR, "Generic Error loading Image on VYR Projector"},
};
} // namespace

TEST(ErrorCode, EveryRowHasItsValueAndText)
{
  std::set<int> listed;
  for (Row const &row : Table)
  {
    listed.insert(row.Code);
    EXPECT_EQ(row.Enumerator, row.Code);
    char const *text = kvx::GetErrorCodeText(row.Code);
    if (row.Text)
    {
      ASSERT_NE(text, nullptr) << row.Code;
      EXPECT_STREQ(text, row.Text) << row.Code;
    }
    else
    {
      EXPECT_EQ(text, nullptr) << row.Code;
    }
  }
  // Codes without a row have no text either.
  for (int code = -2; code <= 207; ++code)
  {
    if (!listed.count(code))
    {
      EXPECT_EQ(kvx::GetErrorCodeText(code), nullptr) << code;
    }
  }
  EXPECT_EQ(listed.size(), 196u);
  EXPECT_EQ(kvx::KVX_USE_CUSTOM_ERROR_MESSAGE, 0x8000);
}

TEST(ErrorCode, MessageLookupMatchesTableAndLogsOnce)
{
  kvx::testing::LogCapture log;
  for (Row const &row : Table)
  {
    log.Clear();
    std::string const message = kvx::ErrorHelper::GetErrorMessage(row.Code);
    if (row.Text)
    {
      EXPECT_EQ(message, row.Text) << row.Code;
      // The text of 185 holds its own line break; the log line still ends once.
      std::string const logged = log.Text();
      EXPECT_EQ(logged.rfind("ERROR:.\\kvxErrorCode, ", 0), 0u) << logged;
      EXPECT_EQ(logged.substr(logged.size() - message.size() - 1), message + "\n") << row.Code;
    }
    else
    {
      EXPECT_EQ(message, "Unknown Error Message") << row.Code;
      EXPECT_EQ(log.Text(), "") << row.Code;
    }
  }
}
